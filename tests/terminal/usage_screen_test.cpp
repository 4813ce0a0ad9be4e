// The usage screen under a real terminal: below the banner screen, plain
// text on rows 6 to 23, the cursor left at row 24, column 1.
#include <gtest/gtest.h>

#include <string>

#include "common/usage_text.h"
#include "pty_session.h"
#include "scratch_dir.h"
#include "screen_expectations.h"
#include "terminal_screen.h"

namespace velm::terminal_tests {

using test_texts::kUsageFirstRow;
using test_texts::kUsageRows;
namespace {

TEST(TerminalUsageScreenTest, FillsRowsSixToTwentyThreeAndLeavesCursorOnRow24) {
  ScratchDir dir;
  RunResult run = RunInTerminal({{}, dir.path(), {}, ""});
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  TerminalScreen screen(kTerminalRows, kTerminalColumns);
  screen.Feed(run.output);

  // Nothing scrolled the banner screen away.
  EXPECT_EQ(screen.RowText(1), kBannerRow);
  EXPECT_EQ(screen.RowText(4), RuleRow());
  EXPECT_EQ(screen.RowText(5), Padded(""));

  for (std::size_t i = 0; i < kUsageRows.size(); ++i) {
    const int row = kUsageFirstRow + static_cast<int>(i);
    EXPECT_EQ(screen.RowText(row), Padded(kUsageRows[i])) << "row " << row;
    EXPECT_EQ(CellsUnlike(screen, row, 1, kTerminalColumns, kPlainLook), "");
  }
  EXPECT_EQ(screen.RowText(24), Padded(""));
  EXPECT_EQ(screen.RowText(25), Padded(""));
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

}  // namespace
}  // namespace velm::terminal_tests
