// Keys typed while commands run under a real terminal: a sequential compile
// has the terminal's foreground, so Ctrl-C and Ctrl-Z reach it, and velm has
// the terminal back afterwards; compiles run with /J never have it, and
// Escape typed meanwhile stops the run once they have finished.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/labelled_cases.h"
#include "make_scripts.h"
#include "pty_session.h"
#include "scratch_dir.h"
#include "screen_expectations.h"
#include "terminal_screen.h"

namespace velm::terminal_tests {
namespace {

// Called as "./fakecc.sh SOURCE, OBJECT ;": the object is the second
// argument. It logs its call, says that it runs, waits for the test to let
// it go on (20 seconds at most), then writes the object. Its own process
// group and the terminal's foreground group go to groups.log as it starts
// and as it goes on after a stop.
constexpr char kWaitingCompiler[] =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$*\" >> compiled.log\n"
    "cut -d' ' -f5,8 /proc/$$/stat >> groups.log\n"
    "trap 'cut -d\" \" -f5,8 /proc/$$/stat >> groups.log; echo CONTINUED' CONT\n"
    ": > \"started.$2\"\n"
    "echo RUNNING\n"
    "tries=0\n"
    "while [ ! -e go ] && [ $tries -lt 1000 ]; do sleep 0.02; tries=$((tries + 1)); done\n"
    ": > \"$2\"\n";

// Called the same way; sleeps, in a process of its own, until something
// ends it.
constexpr char kSleepingCompiler[] =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$*\" >> compiled.log\n"
    "cut -d' ' -f5,8 /proc/$$/stat >> groups.log\n"
    "echo RUNNING\n"
    "sleep 30\n"
    ": > \"$2\"\n";

// Called the same way; reads a line from the terminal, which stops it, as
// it runs in the terminal's background. Its process id goes to pids.log, and
// it turns to the terminal once the other compile has logged its own: a
// compile that fails before the other starts would keep it from starting.
constexpr char kTerminalReadingCompiler[] =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$*\" >> compiled.log\n"
    "echo $$ >> pids.log\n"
    "tries=0; while [ \"$(wc -l < pids.log)\" -lt 2 ] && [ $tries -lt 500 ]; do sleep 0.01; "
    "tries=$((tries + 1)); done\n"
    "read line < /dev/tty\n"
    ": > \"$2\"\n";

// Whether a process of the group runs the program sleep.
bool GroupRunsSleep(long group) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    // A process that ends meanwhile fails the read, which the stream
    // reports by throwing: it runs nothing any more.
    try {
      stat.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
      continue;
    }
    const std::string::size_type close = stat.rfind(')');
    if (close == std::string::npos || stat.find("(sleep)") == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 1));
    char state = 0;
    long parent = 0;
    long process_group = 0;
    if (fields >> state >> parent >> process_group && process_group == group) return true;
  }
  return false;
}

struct Project {
  explicit Project(const char* compiler) {
    dir.Write("MAIN.BAS", kThreeModuleScript);
    dir.Write("UTIL.BAS", "");
    dir.Write("MORE.BAS", "");
    dir.WriteExecutable("fakecc.sh", compiler);
    dir.WriteExecutable("fakelink.sh", kFakeLinker);
  }

  // Each line of groups.log as (the process's group, the terminal's
  // foreground group).
  std::vector<std::pair<long, long>> Groups() const {
    std::vector<std::pair<long, long>> groups;
    std::istringstream lines(dir.Read("groups.log"));
    long own = 0;
    long foreground = 0;
    while (lines >> own >> foreground) groups.emplace_back(own, foreground);
    return groups;
  }

  ScratchDir dir;
};

TEST(ParallelCompilesUnderATerminal, EscapeStopsTheRunOnceTheRunningCompilesHaveFinished) {
  Project project(kWaitingCompiler);
  ScratchDir& dir = project.dir;

  RunResult run =
      RunInTerminal({{"main", "/J2"}, dir.path(), {}, ""}, [&](TerminalControl& terminal) {
        ASSERT_TRUE(terminal.WaitUntil(
            [&] { return dir.Exists("started.MAIN.OBJ") && dir.Exists("started.UTIL.OBJ"); }));
        terminal.Type("\x1b");
        // velm looks at the keyboard while it waits for the compiles.
        ASSERT_TRUE(terminal.WaitUntilTypedIsRead());
        dir.Write("go", "");
      });
  ASSERT_FALSE(run.timed_out);
  TerminalScreen screen(kTerminalRows, kTerminalColumns);
  screen.Feed(run.output);

  EXPECT_EQ(run.exit_status, 1);
  // Started together, so logged in either order.
  const std::string compiled = dir.Read("compiled.log");
  EXPECT_TRUE(compiled == "MAIN.BAS, MAIN.OBJ\nUTIL.BAS, UTIL.OBJ\n" ||
              compiled == "UTIL.BAS, UTIL.OBJ\nMAIN.BAS, MAIN.OBJ\n")
      << compiled;
  EXPECT_TRUE(dir.Exists("MAIN.OBJ") && dir.Exists("UTIL.OBJ"));
  EXPECT_EQ(CountRowsStarting(screen, " Compiling:  Press ESC to abort."), 2);
  EXPECT_EQ(CountRowsStarting(screen, "RUNNING"), 2) << "each compile's output is shown";
  EXPECT_NE(FindRowStarting(screen, " ESC pressed.  Make terminated."), 0);
  EXPECT_FALSE(dir.Exists("linked.log"));
  EXPECT_FALSE(dir.Exists("VELM.RSP"));
  // The compiles ran in groups of their own, none in the foreground.
  for (const auto& [own, foreground] : project.Groups()) {
    EXPECT_NE(own, foreground);
    EXPECT_NE(own, run.process_id);
    EXPECT_EQ(foreground, run.process_id);
  }
}

struct TerminalWantingCase {
  const char* label;
  const char* compiler;
  // The compiler leads its group in the interpreter's place.
  bool leads_its_group;
};

class TerminalWantingCompileTest : public testing::TestWithParam<TerminalWantingCase> {};

// A compile run beside others has no terminal: one that reads it, or writes
// it under TOSTOP, is stopped by it and would never go on. velm ends its
// group, and the compile fails with a line that says why.
TEST_P(TerminalWantingCompileTest, FailsAndSaysSoWithoutWaiting) {
  const TerminalWantingCase& c = GetParam();
  Project project(c.compiler);
  ScratchDir& dir = project.dir;
  if (c.leads_its_group) {
    std::string script = kThreeModuleScript;
    script.replace(script.find("./fakecc.sh"), 0, "exec ");
    dir.Write("MAIN.BAS", script);
  }
  std::chrono::steady_clock::time_point both_stopping;

  RunResult run =
      RunInTerminal({{"main", "/J2"}, dir.path(), {}, ""}, [&](TerminalControl& terminal) {
        // Each compile logs its process id right before it turns to the
        // terminal.
        ASSERT_TRUE(terminal.WaitUntil([&] {
          std::istringstream pids(dir.Read("pids.log"));
          std::string pid;
          int logged = 0;
          while (pids >> pid) ++logged;
          return logged == 2;
        }));
        both_stopping = std::chrono::steady_clock::now();
      });
  ASSERT_FALSE(run.timed_out) << "velm waited on a stopped compile";
  const auto waited = std::chrono::steady_clock::now() - both_stopping;
  TerminalScreen screen(kTerminalRows, kTerminalColumns);
  screen.Feed(run.output);

  EXPECT_EQ(run.exit_status, 1);
  // About a tenth of a second here; the bound leaves room for a loaded
  // machine and the sanitizers, and still tells a wait of its own from one
  // for the run's time-out.
  EXPECT_LT(waited, std::chrono::seconds(3));
  EXPECT_EQ(CountRowsStarting(screen, " Compiling:  Press ESC to abort."), 2);
  EXPECT_NE(FindRowStarting(screen, "Error:  MAIN.BAS wants the terminal: run it without /J"), 0);
  EXPECT_NE(FindRowStarting(screen, "Error:  UTIL.BAS wants the terminal: run it without /J"), 0);
  EXPECT_NE(FindRowStarting(screen, " Compile error in MAIN.BAS.  Make terminated."), 0);
  EXPECT_FALSE(dir.Exists("MAIN.OBJ") || dir.Exists("UTIL.OBJ"));
  EXPECT_FALSE(dir.Exists("linked.log"));
}

// Called as "./fakecc.sh SOURCE, OBJECT ;": logs its process id, then has a
// process of its own read a byte from the terminal.
constexpr char kTerminalReadingHelper[] =
    "#!/bin/sh\n"
    "echo $$ >> pids.log\n"
    "tries=0; while [ \"$(wc -l < pids.log)\" -lt 2 ] && [ $tries -lt 500 ]; do sleep 0.01; "
    "tries=$((tries + 1)); done\n"
    "head -c 1 < /dev/tty\n"
    ": > \"$2\"\n";

// The same, writing to the terminal: TOSTOP stops the write.
constexpr char kTerminalWritingCompiler[] =
    "#!/bin/sh\n"
    "echo $$ >> pids.log\n"
    "tries=0; while [ \"$(wc -l < pids.log)\" -lt 2 ] && [ $tries -lt 500 ]; do sleep 0.01; "
    "tries=$((tries + 1)); done\n"
    "echo asking > /dev/tty\n"
    ": > \"$2\"\n";

INSTANTIATE_TEST_SUITE_P(Compiles, TerminalWantingCompileTest,
                         testing::Values(TerminalWantingCase{"ReadsTheTerminal",
                                                             kTerminalReadingCompiler, true},
                                         TerminalWantingCase{"HasAProcessOfItsOwnReadTheTerminal",
                                                             kTerminalReadingHelper, false},
                                         TerminalWantingCase{"WritesTheTerminalUnderTostop",
                                                             kTerminalWritingCompiler, true}),
                         test_support::CaseName());

TEST(SequentialCompileUnderATerminal, CtrlCReachesTheCompilerWhichHasTheTerminal) {
  Project project(kSleepingCompiler);

  RunResult run =
      RunInTerminal({{"main"}, project.dir.path(), {}, ""}, [&](TerminalControl& terminal) {
        ASSERT_TRUE(terminal.WaitForOutput("RUNNING"));
        // Typed before the compiler's shell has started its sleep, the Ctrl-C
        // would wait in the shell for the sleep to end.
        ASSERT_TRUE(
            terminal.WaitUntil([&] { return GroupRunsSleep(project.Groups().at(0).first); }));
        terminal.Type("\x03");
      });
  // Had the sleep outlived the Ctrl-C, the terminal would not have closed.
  ASSERT_FALSE(run.timed_out);
  TerminalScreen screen(kTerminalRows, kTerminalColumns);
  screen.Feed(run.output);

  // Typed at the terminal velm lent the compiler, the Ctrl-C was meant for
  // velm too: it ends by it, once it has said so.
  EXPECT_EQ(run.signal, SIGINT);
  EXPECT_EQ(project.dir.Read("compiled.log"), "MAIN.BAS, MAIN.OBJ\n");
  ASSERT_EQ(project.Groups().size(), 1u);
  const auto [own, foreground] = project.Groups()[0];
  EXPECT_EQ(own, foreground) << "the compiler did not have the terminal";
  EXPECT_NE(own, run.process_id) << "the compiler ran in velm's process group";
  // With TOSTOP, velm's stop message would not have reached the terminal
  // had velm not taken the terminal back.
  const int stop = FindRowStarting(screen, " CTRL-C pressed.  Make terminated.");
  EXPECT_NE(stop, 0);
  EXPECT_FALSE(project.dir.Exists("linked.log"));
}

// velm's group here has no shell above it to stop it, as in a run without
// job control; the compiler, stopped by Ctrl-Z, must not stay stopped.
TEST(SequentialCompileUnderATerminal, CtrlZDoesNotLeaveTheCompilerStopped) {
  Project project(kWaitingCompiler);
  ScratchDir& dir = project.dir;

  RunResult run = RunInTerminal({{"main"}, dir.path(), {}, ""}, [&](TerminalControl& terminal) {
    ASSERT_TRUE(terminal.WaitForOutput("RUNNING"));
    terminal.Type("\x1a");
    ASSERT_TRUE(terminal.WaitForOutput("CONTINUED"));
    dir.Write("go", "");
  });
  ASSERT_FALSE(run.timed_out);
  TerminalScreen screen(kTerminalRows, kTerminalColumns);
  screen.Feed(run.output);

  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(FindRowStarting(screen, " Make completed:  "), 0);
  // Started, and continued after the stop, with the terminal's foreground.
  const std::vector<std::pair<long, long>> groups = project.Groups();
  ASSERT_GE(groups.size(), 2u);
  EXPECT_EQ(groups[0].first, groups[0].second);
  EXPECT_EQ(groups[1], groups[0]);
}

}  // namespace
}  // namespace velm::terminal_tests
