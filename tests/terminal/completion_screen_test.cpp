// The screen of a run that completes, under a real terminal: the banner
// screen, then the completion report, in colour and with NO_COLOR.
#include <gtest/gtest.h>

#include <regex>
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

// Output begins at row 6; the report's empty line puts its status on row 7.
constexpr int kReportRow = 7;
constexpr int kReportMessageFirst = 2;
constexpr int kReportMessageLast = 18;  // "Make completed:  " is 17 cells

struct ColourCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> environment;
  bool colours;
};

// Cases print as their label when a test fails.
using test_support::PrintTo;

class TerminalCompletionTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(TerminalCompletionTest, ShowsBannerRuleAndReport) {
  const ColourCase& param = GetParam();
  ScratchDir dir;
  dir.Write("PROG.BAS", std::string(kNothingToDoScript));

  RunResult run = RunInTerminal({{"prog"}, dir.path(), param.environment, ""});
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  TerminalScreen screen(kTerminalRows, kTerminalColumns);
  screen.Feed(run.output);

  EXPECT_EQ(screen.RowText(1), kBannerRow);
  const CellLook banner = param.colours ? CellLook{kBlack, kLightGrey, false} : kPlainLook;
  EXPECT_EQ(CellsUnlike(screen, 1, 1, kTerminalColumns, banner), "");

  EXPECT_EQ(screen.RowText(4), RuleRow());
  EXPECT_EQ(CellsUnlike(screen, 4, 1, kTerminalColumns, kPlainLook), "");
  for (int row : {2, 3, 5, 6}) {
    EXPECT_EQ(screen.RowText(row), Padded("")) << "row " << row;
  }

  const std::string report = screen.RowText(kReportRow);
  std::smatch seconds;
  ASSERT_TRUE(
      std::regex_match(report, seconds, std::regex(R"( Make completed:  ([0-9]+) seconds\. *)")))
      << report;
  const int number_first = kReportMessageLast + 1;
  // The digits, a blank and "seconds.".
  const int report_last = number_first + static_cast<int>(seconds[1].length()) + 8;
  EXPECT_EQ(CellsUnlike(screen, kReportRow, 1, 1, kPlainLook), "");
  const CellLook status = param.colours ? CellLook{kBrightWhite, kBlack, true}
                                        : CellLook{kDefaultColour, kDefaultColour, true};
  EXPECT_EQ(CellsUnlike(screen, kReportRow, kReportMessageFirst, kReportMessageLast, status), "");
  EXPECT_EQ(CellsUnlike(screen, kReportRow, number_first, report_last, kPlainLook), "");

  // The report ends with a line end and an empty line.
  EXPECT_EQ(screen.RowText(kReportRow + 1), Padded(""));
  EXPECT_EQ(screen.CursorRow(), kReportRow + 2);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

INSTANTIATE_TEST_SUITE_P(ColourSettings, TerminalCompletionTest,
                         ::testing::Values(ColourCase{"NoColorUnset", {}, true},
                                           ColourCase{"NoColorSet", {{"NO_COLOR", "1"}}, false},
                                           // Only a value turns colours off.
                                           ColourCase{"NoColorEmpty", {{"NO_COLOR", ""}}, true}),
                         test_support::CaseName());

}  // namespace
}  // namespace velm::terminal_tests
