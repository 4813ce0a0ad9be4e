// The usage screen: its 18 rows under the banner, byte for byte, the bell,
// and the cursor left at row 24.

#include "console/usage_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "common/usage_text.h"
#include "console/banner_screen.h"
#include "fake/fake_console.h"

namespace velm {
namespace {

using test_texts::kUsageFirstRow;
using test_texts::kUsageRows;

TEST(UsageScreenTest, DittoLinesHaveTheirMarksInTheirColumns) {
  FakeConsole console;
  BannerScreen(console);
  UsageScreen(console);

  const FakeScreen& screen = console.screen;
  // The main module's note, and the ditto line under each section's entry.
  const int main_module_row = kUsageFirstRow + 9;
  EXPECT_EQ(screen.RowText(main_module_row).find("'(main module)"), 47u);
  for (const int row : {main_module_row + 1, main_module_row + 4, main_module_row + 7}) {
    SCOPED_TRACE("row " + std::to_string(row));
    const std::string ditto = screen.RowText(row);
    ASSERT_EQ(ditto.size(), 75u);
    EXPECT_EQ(ditto[0], '\'');
    EXPECT_EQ(ditto[12], '"');
    EXPECT_EQ(ditto.find("'(additional files optional)"), 47u);
  }
}

TEST(UsageScreenTest, RowsSixToTwentyThreeUnderTheBannerWithOneBell) {
  FakeConsole console(25);
  BannerScreen(console);
  const FakeScreen& screen = console.screen;
  const std::string banner_row = screen.Row(1);

  UsageScreen(console);

  std::string expected_output;
  for (const std::string& row : kUsageRows) expected_output += row + "\r\n";
  expected_output += '\a';
  EXPECT_EQ(console.plain_output, expected_output);
  EXPECT_EQ(screen.Beeps(), 1);

  // Nothing scrolled: the banner screen's rows stay where they were.
  EXPECT_EQ(screen.Row(1), banner_row);
  EXPECT_EQ(screen.Attr(1, 1), 112);
  EXPECT_EQ(screen.Row(4), std::string(80, '\xC4'));
  for (int row = 1; row <= 25; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    if (row >= 6 && row <= 23) {
      const std::string& text = kUsageRows[static_cast<std::size_t>(row - 6)];
      EXPECT_EQ(screen.Row(row), text + std::string(80 - text.size(), ' '));
    } else if (row != 1 && row != 4) {
      EXPECT_EQ(screen.Row(row), std::string(80, ' '));
    }
    if (row != 1) {
      for (int column = 1; column <= 80; ++column) EXPECT_EQ(screen.Attr(row, column), 7);
    }
  }
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

}  // namespace
}  // namespace velm
