// The usage screen: its 18 rows under the banner, byte for byte, the bell,
// and the cursor left at row 24.

#include "console/usage_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/usage_text.h"
#include "console/console.h"
#include "driver/make_state.h"
#include "fake/fake_platform.h"

namespace velm {
namespace {

using test_texts::kUsageRows;

TEST(UsageScreenTest, DittoLineHasItsMarksInTheirColumns) {
  FakePlatform fake;
  MakeState state(fake);
  StartUp(state);
  ASSERT_EQ(state.DittoLine.size(), 75u);
  EXPECT_EQ(state.DittoLine, kUsageRows[10]);
  EXPECT_EQ(state.DittoLine[0], '\'');
  EXPECT_EQ(state.DittoLine[12], '"');
  EXPECT_EQ(state.DittoLine[47], '\'');
  // Its note stands in the column of the main module's note.
  EXPECT_EQ(kUsageRows[9].find("'(main module)"), 47u);
}

TEST(UsageScreenTest, RowsSixToTwentyThreeUnderTheBannerWithOneBell) {
  FakePlatform fake(25);
  MakeState state(fake);
  StartUp(state);
  BannerScreen(state);
  const std::string banner_row = fake.screen.Row(1);

  UsageScreen(state);

  std::string expected_output;
  for (const std::string& row : kUsageRows) expected_output += row + "\r\n";
  expected_output += '\a';
  EXPECT_EQ(fake.plain_output, expected_output);
  EXPECT_EQ(fake.screen.Beeps(), 1);

  // Nothing scrolled: the banner screen's rows stay where they were.
  EXPECT_EQ(fake.screen.Row(1), banner_row);
  EXPECT_EQ(fake.screen.Attr(1, 1), 112);
  EXPECT_EQ(fake.screen.Row(4), std::string(80, '\xC4'));
  for (int row = 1; row <= 25; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    if (row >= 6 && row <= 23) {
      const std::string& text = kUsageRows[static_cast<std::size_t>(row - 6)];
      EXPECT_EQ(fake.screen.Row(row), text + std::string(80 - text.size(), ' '));
    } else if (row != 1 && row != 4) {
      EXPECT_EQ(fake.screen.Row(row), std::string(80, ' '));
    }
    if (row != 1) {
      for (int column = 1; column <= 80; ++column) EXPECT_EQ(fake.screen.Attr(row, column), 7);
    }
  }
  EXPECT_EQ(fake.screen.CursorRow(), 24);
  EXPECT_EQ(fake.screen.CursorColumn(), 1);
}

}  // namespace
}  // namespace velm
