// The completion report: whole seconds rounded from the ticks since the run
// began, the cells of its row, and tick counts that wrap.

#include "driver/completion_report.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "console/banner_screen.h"
#include "core/options.h"
#include "fake/fake_console.h"

namespace velm {
namespace {

struct ReportCase {
  const char* name;
  Ticks start;
  Ticks end;
  std::string seconds;
};

class CompletionReportTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(CompletionReportTest, ReportsRoundedSeconds) {
  const ReportCase& c = GetParam();
  FakeConsole console;

  CompletionReport(console, Options{}, c.start, c.end);

  EXPECT_EQ(console.console_output, "\r\n Make completed:  " + c.seconds + " seconds.\r\n\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CompletionReportTest,
    ::testing::Values(ReportCase{"EightTicks", 1000, 1008, "0"},
                      ReportCase{"NineTicks", 1000, 1009, "1"},
                      ReportCase{"TwentySixTicks", 1000, 1026, "1"},
                      ReportCase{"TwentySevenTicks", 1000, 1027, "2"},
                      ReportCase{"HundredTicks", 1000, 1100, "6"},
                      ReportCase{"HundredEightyTwoTicks", 1000, 1182, "10"},
                      // The counter passes INT32_MAX during the run: 100 ticks all the same.
                      ReportCase{"CounterWrapsDuringTheRun", INT32_MAX - 50, INT32_MIN + 49, "6"},
                      // Adding 9 wraps to a negative count, which divides toward zero.
                      ReportCase{"RoundingWrapsNegative", 0, INT32_MAX - 3, "-119304646"},
                      // A clock that went back: -91 / 18 is -5, not -6.
                      ReportCase{"NegativeDifferenceTruncatesTowardZero", 1000, 900, "-5"}),
    test_support::CaseName());

TEST(CompletionReportTest, DryRunSaysSo) {
  FakeConsole console;
  Options options;
  options.dry_run = true;

  CompletionReport(console, options, 1000, 1100);

  EXPECT_EQ(console.console_output, "\r\n Dry run completed:  6 seconds.\r\n\r\n");
}

TEST(CompletionReportScreenTest, RowShowsBrightMessageThenSecondsInTheCellsColour) {
  FakeConsole console;
  BannerScreen(console);

  CompletionReport(console, Options{}, 500, 600);

  const FakeScreen& screen = console.screen;
  // Row 6 is left empty by the line end that comes first.
  EXPECT_EQ(screen.RowText(6), "");
  EXPECT_EQ(screen.RowText(7), " Make completed:  6 seconds.");
  std::vector<int> attributes(80, 7);
  for (int column = 2; column <= 18; ++column) attributes[column - 1] = 15;
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(screen.Attr(7, column), attributes[column - 1]) << "column " << column;
    EXPECT_EQ(screen.Char(8, column), ' ') << "column " << column;
    EXPECT_EQ(screen.Attr(8, column), 7) << "column " << column;
  }
  EXPECT_EQ(screen.CursorRow(), 9);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

}  // namespace
}  // namespace velm
