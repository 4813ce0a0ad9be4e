// velm.exe under Wine with a pseudo-terminal as its console: Wine draws the
// console's cells on the terminal, and libvterm shows what a user sees. Wine
// places rows from the top of the terminal, so each run has a fresh one.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "common/labelled_cases.h"
#include "make_scripts.h"
#include "pty_session.h"
#include "scratch_dir.h"
#include "screen_expectations.h"
#include "terminal_screen.h"

namespace velm::terminal_tests {
namespace {

// Wine shows the console's own colours (attribute 7) and its black as the
// terminal's defaults, and bright white as palette colour 15.
constexpr CellLook kBannerLook{kBlack, kLightGrey, false};
constexpr CellLook kStatusLook{kBrightWhite, kDefaultColour, false};

TEST(WineConsole, ShowsTheBannerScreenAndTheReportInItsCells) {
  ScratchDir dir;
  dir.Write("PROG.BAS", std::string(kNothingToDoScript));

  const RunResult run = RunInTerminal({{"prog"}, dir.path(), {}, ""});
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  TerminalScreen screen(kTerminalRows, kTerminalColumns);
  screen.Feed(run.output);

  EXPECT_EQ(screen.RowText(1), kBannerRow);
  EXPECT_EQ(CellsUnlike(screen, 1, 1, kTerminalColumns, kBannerLook), "");
  // Code page 437's line 196, drawn in the console's own colours.
  EXPECT_EQ(screen.RowText(4), RuleRow());
  EXPECT_EQ(CellsUnlike(screen, 4, 1, kTerminalColumns, kPlainLook), "");
  for (int row : {2, 3, 5, 6}) EXPECT_EQ(screen.RowText(row), Padded("")) << "row " << row;

  // The report's empty line puts its status on row 7.
  const std::string report = screen.RowText(7);
  EXPECT_TRUE(std::regex_match(report, std::regex(R"( Make completed:  [0-9]+ seconds\. *)")))
      << report;
  EXPECT_EQ(CellsUnlike(screen, 7, 1, 1, kPlainLook), "");
  EXPECT_EQ(CellsUnlike(screen, 7, 2, 18, kStatusLook), "");
  EXPECT_EQ(CellsUnlike(screen, 7, 19, 30, kPlainLook), "");
  EXPECT_EQ(screen.CursorRow(), 9);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

// Two modules out of date. Escape typed ahead is read from the console's
// key events after the first compile and stops the run there.
constexpr char kTwoModuleScript[] =
    "'begin make\r\n"
    "'  CC.CMD\r\n"
    "'  LINK.CMD\r\n"
    "'  begin BAS\r\n"
    "'    MAIN\r\n"
    "'    UTIL\r\n"
    "'end make\r\n";
constexpr char kFakeCompiler[] =
    "@echo off\r\n"
    "echo %*>>cc.log\r\n"
    "echo object>%2\r\n"
    "exit /b 0\r\n";
constexpr char kFakeLinker[] =
    "@echo off\r\n"
    "echo %*>link.log\r\n"
    "exit /b 0\r\n";

struct KeysCase {
  const char* name;
  std::string keys;
  std::string compiled;  // cc.log
  bool stopped;
};

// Cases print as their label when a test fails.
using test_support::PrintTo;

class WineKeysTest : public ::testing::TestWithParam<KeysCase> {};

TEST_P(WineKeysTest, CompilesUntilEscapeWithStatusLinesInBrightWhite) {
  const KeysCase& c = GetParam();
  ScratchDir dir;
  dir.Write("MAIN.BAS", kTwoModuleScript);
  dir.Write("UTIL.BAS", "");
  dir.Write("CC.CMD", kFakeCompiler);
  dir.Write("LINK.CMD", kFakeLinker);

  const RunResult run = RunInTerminal({{"main"}, dir.path(), {}, c.keys});
  ASSERT_FALSE(run.timed_out);
  TerminalScreen screen(kTerminalRows, kTerminalColumns);
  screen.Feed(run.output);

  EXPECT_EQ(dir.Read("cc.log"), c.compiled);
  EXPECT_EQ(dir.Exists("link.log"), !c.stopped);
  EXPECT_EQ(run.exit_status, c.stopped ? 1 : 0);
  const int status = FindRowStarting(screen, " Compiling:  Press ESC to abort.");
  ASSERT_NE(status, 0);
  EXPECT_EQ(CellsUnlike(screen, status, 2, 13, kStatusLook), "");
  EXPECT_EQ(CellsUnlike(screen, status, 14, 32, kPlainLook), "");
  EXPECT_EQ(FindRowStarting(screen, " ESC pressed.  Make terminated.") != 0, c.stopped);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WineKeysTest,
    ::testing::Values(
        KeysCase{"NoKey", "", "MAIN.BAS, MAIN.OBJ ;\r\nUTIL.BAS, UTIL.OBJ ;\r\n", false},
        KeysCase{"Escape", "\x1b", "MAIN.BAS, MAIN.OBJ ;\r\n", true},
        KeysCase{"OtherKey", "x", "MAIN.BAS, MAIN.OBJ ;\r\nUTIL.BAS, UTIL.OBJ ;\r\n", false}),
    test_support::CaseName());

}  // namespace
}  // namespace velm::terminal_tests
