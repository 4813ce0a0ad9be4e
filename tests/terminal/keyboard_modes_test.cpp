// The keyboard while velm runs on a terminal that echoes, as a user's does:
// velm keeps typed keys from being echoed for the whole run, gives a
// sequential compile the terminal as the user left it, and leaves the
// terminal's modes as it found them however the run ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <string>

#include "common/labelled_cases.h"
#include "make_scripts.h"
#include "pty_session.h"
#include "scratch_dir.h"
#include "terminal_screen.h"

namespace velm::terminal_tests {
namespace {

// Two modules out of date (in MAIN.BAS, with UTIL.BAS beside it); the
// compiler records the terminal's modes as it finds them, says so, and
// takes a while.
constexpr char kTwoModuleScript[] =
    "'begin make\n"
    "'  ./fakecc.sh\n"
    "'\n"
    "'  begin BAS\n"
    "'    MAIN\n"
    "'    UTIL\n"
    "'end make\n";
constexpr char kRecordingCompiler[] =
    "#!/bin/sh\n"
    "stty -a >> stty.log 2>&1\n"
    "echo compiling $1\n"
    "sleep 0.5\n";

struct EndCase {
  const char* name;
  const char* file;
  std::string script;
  std::vector<std::string> arguments;
  // What the test does while velm runs; nothing when null.
  void (*act)(TerminalControl& terminal, const ScratchDir& dir);
  int exit_status;
};

// Cases print as their label when a test fails.
using test_support::PrintTo;

class TerminalModesTest : public testing::TestWithParam<EndCase> {};

TEST_P(TerminalModesTest, AreAsBeforeOnceVelmHasEnded) {
  const EndCase& c = GetParam();
  ScratchDir dir;
  dir.Write(c.file, c.script);
  dir.Write("UTIL.BAS", "");
  dir.WriteExecutable("fakecc.sh", kRecordingCompiler);

  RunOptions options{c.arguments, dir.path(), {}, ""};
  options.echo = true;
  const RunResult run =
      c.act == nullptr
          ? RunInTerminal(options)
          : RunInTerminal(options, [&](TerminalControl& terminal) { c.act(terminal, dir); });

  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, c.exit_status) << run.output;
  EXPECT_TRUE(run.modes_kept);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TerminalModesTest,
    testing::Values(
        EndCase{"Completion", "PROG.BAS", std::string(kNothingToDoScript), {"prog"}, nullptr, 0},
        EndCase{"FatalStop", "PROG.BAS", "10 PRINT\n", {"prog"}, nullptr, 1},
        // Ended while its compile runs, with the terminal as the user left
        // it; velm ends by the signal too.
        EndCase{"TerminatedDuringASequentialCompile",
                "MAIN.BAS",
                kTwoModuleScript,
                {"main"},
                [](TerminalControl& terminal, const ScratchDir&) {
                  ASSERT_TRUE(terminal.WaitForOutput("compiling"));
                  terminal.Signal(SIGTERM);
                },
                kNoExitStatus},
        EndCase{"TerminatedWhileCompilesRunBesideEachOther",
                "MAIN.BAS",
                kTwoModuleScript,
                {"main", "/J2"},
                [](TerminalControl& terminal, const ScratchDir& dir) {
                  ASSERT_TRUE(terminal.WaitUntil([&] { return dir.Exists("stty.log"); }));
                  terminal.Signal(SIGTERM);
                },
                kNoExitStatus}),
    test_support::CaseName());

TEST(TerminalModes, SequentialCompileGetsTheUsersModes) {
  ScratchDir dir;
  dir.Write("MAIN.BAS", kTwoModuleScript);
  dir.Write("UTIL.BAS", "");
  dir.WriteExecutable("fakecc.sh", kRecordingCompiler);
  RunOptions options{{"main", "/C"}, dir.path(), {}, ""};
  options.echo = true;

  const RunResult run = RunInTerminal(options);

  ASSERT_FALSE(run.timed_out);
  const std::string modes = dir.Read("stty.log");
  EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
  EXPECT_NE(modes.find(" icanon "), std::string::npos) << modes;
  EXPECT_EQ(modes.find("-echo "), std::string::npos) << modes;
  EXPECT_EQ(modes.find("-icanon "), std::string::npos) << modes;
}

// While compiles run beside each other the keyboard is velm's: an Escape
// typed then is read by velm, never echoed, and stops the run.
TEST(TerminalModes, EscapeTypedWhileCompilesRunDrawsNothing) {
  ScratchDir dir;
  dir.Write("MAIN.BAS", kTwoModuleScript);
  dir.Write("UTIL.BAS", "");
  dir.WriteExecutable("fakecc.sh", kRecordingCompiler);
  RunOptions options{{"main", "/J2/C"}, dir.path(), {}, ""};
  options.echo = true;

  const RunResult run = RunInTerminal(options, [&dir](TerminalControl& terminal) {
    ASSERT_TRUE(terminal.WaitUntil([&] { return dir.Exists("stty.log"); }));
    terminal.Type("\x1b");
    ASSERT_TRUE(terminal.WaitUntilTypedIsRead());
  });

  ASSERT_FALSE(run.timed_out);
  TerminalScreen screen(kTerminalRows, kTerminalColumns);
  screen.Feed(run.output);
  for (int row = 1; row <= kTerminalRows; ++row) {
    EXPECT_EQ(screen.RowText(row).find("^["), std::string::npos) << "row " << row;
  }
  EXPECT_EQ(run.exit_status, 1) << "the Escape did not stop the run";
  EXPECT_TRUE(run.modes_kept);
}

}  // namespace
}  // namespace velm::terminal_tests
