// Keys typed ahead of a build with three out-of-date modules: the keyboard
// is polled once after each module, and only the Escape key alone stops the
// run, before anything further is compiled or linked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "make_scripts.h"
#include "pty_session.h"
#include "scratch_dir.h"
#include "screen_expectations.h"
#include "terminal_screen.h"

namespace velm::terminal_tests {
namespace {

// Called as "./fakecc.sh SOURCE, OBJECT ;": the shell ends the command at
// the semicolon, so the object is the second argument.
constexpr char kFakeCompiler[] =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$*\" >> compiled.log\n"
    ": > \"$2\"\n";
const std::vector<std::string> kCompiles = {"MAIN.BAS, MAIN.OBJ", "UTIL.BAS, UTIL.OBJ",
                                            "MORE.BAS, MORE.OBJ"};
const std::vector<std::string> kObjects = {"MAIN.OBJ", "UTIL.OBJ", "MORE.OBJ"};

constexpr char kStopText[] = " ESC pressed.  Make terminated.";
constexpr int kStopMessageLast = 31;  // the message fills columns 2 to 31

struct TypedAheadCase {
  const char* name;
  std::string keys;
  int modules_compiled;
  bool stopped;
};

// Cases print as their label when a test fails.
using test_support::PrintTo;

class TerminalEscapeStopTest : public ::testing::TestWithParam<TypedAheadCase> {};

std::string ExpectedLog(int modules) {
  std::string log;
  for (int i = 0; i < modules; ++i) log += kCompiles[i] + "\n";
  return log;
}

TEST_P(TerminalEscapeStopTest, StopsOnlyAtEscapeAfterAModule) {
  const TypedAheadCase& param = GetParam();
  ScratchDir dir;
  dir.Write("MAIN.BAS", kThreeModuleScript);
  dir.Write("UTIL.BAS", "");
  dir.Write("MORE.BAS", "");
  dir.WriteExecutable("fakecc.sh", kFakeCompiler);
  dir.WriteExecutable("fakelink.sh", kFakeLinker);

  RunResult run = RunInTerminal({{"main"}, dir.path(), {}, param.keys});
  ASSERT_FALSE(run.timed_out);
  TerminalScreen screen(kTerminalRows, kTerminalColumns);
  screen.Feed(run.output);

  EXPECT_EQ(dir.Read("compiled.log"), ExpectedLog(param.modules_compiled));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(dir.Exists(kObjects[i]), i < param.modules_compiled) << kObjects[i];
  }
  EXPECT_EQ(CountRowsStarting(screen, " Compiling:  Press ESC to abort."), param.modules_compiled);

  const int stop_row = FindRowStarting(screen, " ESC pressed");
  const int report_row = FindRowStarting(screen, " Make completed:  ");
  if (param.stopped) {
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_FALSE(dir.Exists("linked.log"));
    EXPECT_FALSE(dir.Exists("VELM.RSP"));
    EXPECT_EQ(report_row, 0);
    ASSERT_NE(stop_row, 0) << "no status line of the stop";
    EXPECT_EQ(screen.RowText(stop_row), Padded(kStopText));
    EXPECT_EQ(CellsUnlike(screen, stop_row, 1, 1, kPlainLook), "");
    EXPECT_EQ(
        CellsUnlike(screen, stop_row, 2, kStopMessageLast, CellLook{kBrightWhite, kBlack, true}),
        "");
    EXPECT_EQ(CellsUnlike(screen, stop_row, kStopMessageLast + 1, kTerminalColumns, kPlainLook),
              "");
    // The stop ends its line; nothing follows.
    EXPECT_EQ(screen.CursorRow(), stop_row + 1);
    EXPECT_EQ(screen.CursorColumn(), 1);
  } else {
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(dir.Read("linked.log"), "@VELM.RSP\n");
    EXPECT_EQ(stop_row, 0);
    EXPECT_NE(report_row, 0) << "no completion report";
  }
}

INSTANTIATE_TEST_SUITE_P(TypedAheadKeys, TerminalEscapeStopTest,
                         ::testing::Values(
                             // Without a key the fixture builds and links everything, so the
                             // stopped cases show what Escape prevented.
                             TypedAheadCase{"Nothing", "", 3, false},
                             TypedAheadCase{"Escape", "\x1b", 1, true},
                             // Each poll takes one key: the letter is used up after the first
                             // module, the Escape after the second.
                             TypedAheadCase{"LetterThenEscape", "a\x1b", 2, true},
                             // A cursor key is an escape sequence consumed whole, not Escape.
                             TypedAheadCase{"CursorKey", "\x1b[A", 3, false},
                             TypedAheadCase{"CursorKeyThenEscape", "\x1b[A\x1b", 2, true}),
                         test_support::CaseName());

}  // namespace
}  // namespace velm::terminal_tests
