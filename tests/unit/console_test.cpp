// The console's print operations on the fake screen: the banner screen,
// status text, the number format, what a fatal stop shows and the Escape
// poll.

#include "console/print.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/labelled_cases.h"
#include "console/banner_screen.h"
#include "console/stop_screen.h"
#include "core/stop.h"
#include "fake/fake_console.h"

namespace velm {
namespace {

// Calls the print operations on a fake console and reads back its screen cells, its cursor and two
// records of output: console_output, which takes in the bright messages, and plain_output, which
// leaves them out. ConsoleTest gives each test a console of its own, and the parameterized
// fixtures build on it. A test usually places the cursor, calls an operation and compares whole
// rows, setting the attributes RowAttributes collects against the runs AttributeRuns spells out.
// Rows and columns count from 1.
std::vector<int> RowAttributes(const FakeScreen& screen, int row) {
  std::vector<int> attributes;
  for (int column = 1; column <= FakeScreen::kColumns; ++column) {
    attributes.push_back(screen.Attr(row, column));
  }
  return attributes;
}

// A row's attributes as runs of {count, attribute}.
std::vector<int> AttributeRuns(std::initializer_list<std::pair<int, int>> runs) {
  std::vector<int> attributes;
  // {{1, 7}, {12, 15}, {67, 7}} gives one 7, twelve 15s and sixty-seven 7s. The counts must add up
  // to 80, or the vector cannot equal that of a whole row.
  for (const auto& [count, attribute] : runs) attributes.insert(attributes.end(), count, attribute);
  return attributes;
}

// Round brackets matter here: in braces, 80 and the blank would be taken as two characters.
const std::string kBlankRow(80, ' ');

struct ConsoleTest : ::testing::Test {
  FakeConsole console;
  // Refers into console, which therefore has to be declared first.
  FakeScreen& screen = console.screen;
};

TEST_F(ConsoleTest, BannerScreenIsTheWholeScreen) {
  // Whatever stood there before must go: the banner begins with a clear.
  console.ScreenWrite(10, 5, 0x1E, "left over");
  console.SetCursor(20, 30);
  console.WriteBytes("more");

  BannerScreen(console);

  const std::string banner = " Version 1.24" + std::string(21, ' ') + "Tallowforge" +
                             std::string(22, ' ') + "Apr 12, 1992 ";
  // 13 + 21 + 11 + 22 + 13 cells. A slip in the expected text stops the test here instead of
  // looking like a wrong screen.
  ASSERT_EQ(banner.size(), 80u);
  for (int row = 1; row <= screen.Rows(); ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    if (row == 1) {
      EXPECT_EQ(screen.Row(row), banner);
      EXPECT_EQ(RowAttributes(screen, row), AttributeRuns({{80, 112}}));
    } else if (row == 4) {
      EXPECT_EQ(screen.Row(row), std::string(80, '\xC4'));
      EXPECT_EQ(RowAttributes(screen, row), AttributeRuns({{80, 7}}));
    } else {
      EXPECT_EQ(screen.Row(row), kBlankRow);
      EXPECT_EQ(RowAttributes(screen, row), AttributeRuns({{80, 7}}));
    }
  }
  EXPECT_EQ(screen.CursorRow(), 6);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(console.plain_output, "more");  // the banner itself is no plain output
}

struct StatusCase {
  const char* name;
  int row;
  int column;
  std::string message;
  // Where the message itself begins; the blank stands in the cell before.
  int message_row;
  int message_column;
  // The cursor's column is the message's column plus its length and is not wrapped: 90 characters
  // from column 2 leave it at column 92 of the same row.
  int cursor_row;
  int cursor_column;
};

// Takes WithParamInterface, not TestWithParam, because ConsoleTest already brings in
// ::testing::Test and a second copy of that base would be ambiguous.
class StatusTextTest : public ConsoleTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusTextTest, BlankThenBrightMessageThenCursorBehindIt) {
  const StatusCase& c = GetParam();
  console.ClearScreen();
  console.SetCursor(c.row, c.column);

  StatusText(console, c.message);

  // The blank is plain output; the message is not.
  EXPECT_EQ(console.plain_output, " ");
  EXPECT_EQ(console.console_output, " " + c.message);

  // Cells in reading order, counted from 0.
  const int first = (c.message_row - 1) * 80 + (c.message_column - 1);
  // Turns a running index back into row and column, so a message may cross a row end. For
  // AtColumnEighty first is 960, and the blank's index 959 gives row 12, column 80.
  const auto cell_char = [&](int index) { return screen.Char(index / 80 + 1, index % 80 + 1); };
  const auto cell_attr = [&](int index) { return screen.Attr(index / 80 + 1, index % 80 + 1); };
  EXPECT_EQ(cell_char(first - 1), ' ');
  EXPECT_EQ(cell_attr(first - 1), 7);
  for (int i = 0; i < static_cast<int>(c.message.size()); ++i) {
    SCOPED_TRACE("message character " + std::to_string(i + 1));
    // Without the cast a byte above 127 would compare as negative where char is signed.
    EXPECT_EQ(cell_char(first + i), static_cast<unsigned char>(c.message[i]));
    EXPECT_EQ(cell_attr(first + i), 15);
  }
  // For the ninety characters first is 721 and this is 811, row 11, column 12: the cell that the
  // cursor calls row 10, column 92.
  const int behind = first + static_cast<int>(c.message.size());
  EXPECT_EQ(cell_char(behind), ' ');
  EXPECT_EQ(cell_attr(behind), 7);

  EXPECT_EQ(screen.CursorRow(), c.cursor_row);
  EXPECT_EQ(screen.CursorColumn(), c.cursor_column);
}

// The digits change from cell to cell, so a character that is lost or shifted at the row end shows
// up. Digits(12) is "012345678901".
std::string Digits(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>('0' + i % 10);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatusTextTest,
    ::testing::Values(StatusCase{"AtColumnOne", 12, 1, "Compiling:  ", 12, 2, 12, 14},
                      // The blank fills column 80, so the message begins the next row.
                      StatusCase{"AtColumnEighty", 12, 80, "Linking:  ", 13, 1, 13, 11},
                      // Runs on into the next row; the cursor stays on the row it began.
                      StatusCase{"NinetyCharacters", 10, 1, Digits(90), 10, 2, 10, 92},
                      StatusCase{"EmptyMessageLeavesOnlyTheBlank", 12, 1, "", 12, 2, 12, 2}),
    test_support::CaseName());

TEST_F(ConsoleTest, StatusLineContinuesInPlainOutputOnItsRow) {
  console.ClearScreen();
  console.SetCursor(12, 1);
  StatusText(console, "Compiling:  ");
  PrintLine(console, "Press ESC to abort.");

  EXPECT_EQ(screen.RowText(12), " Compiling:  Press ESC to abort.");
  // The bright run covers the two blanks that end the message; the plain text behind it is back to
  // 7.
  EXPECT_EQ(RowAttributes(screen, 12), AttributeRuns({{1, 7}, {12, 15}, {67, 7}}));
  EXPECT_EQ(screen.CursorRow(), 13);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST_F(ConsoleTest, StatusTextOnTheLastRowScrollsUpWithItsLineEnd) {
  console.ClearScreen();
  console.SetCursor(25, 1);
  StatusText(console, "Linking:  ");

  // Not yet scrolled: the message stands on the last row.
  EXPECT_EQ(screen.RowText(25), " Linking:");
  // Row 24 still being blank shows that writing on the last row did not scroll by itself.
  EXPECT_EQ(screen.Row(24), kBlankRow);

  EmptyLine(console);

  EXPECT_EQ(screen.RowText(24), " Linking:");
  // The scroll carries attributes along with characters. Ten cells are bright because the message
  // ends in two blanks, which RowText leaves off.
  EXPECT_EQ(RowAttributes(screen, 24), AttributeRuns({{1, 7}, {10, 15}, {69, 7}}));
  EXPECT_EQ(screen.Row(25), kBlankRow);
  EXPECT_EQ(RowAttributes(screen, 25), AttributeRuns({{80, 7}}));
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

struct NumberCase {
  std::int32_t value;
  std::string text;
};

TEST(NumberFormatTest, DigitsWithSignAndOneBlankBehind) {
  const std::vector<NumberCase> cases = {
      {42, "42 "},
      {-7, "-7 "},
      {0, "0 "},
      {INT16_MIN, "-32768 "},
      {INT16_MAX, "32767 "},
      {INT32_MIN, "-2147483648 "},
      {INT32_MAX, "2147483647 "},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    FakeConsole console;
    PrintNumber(console, c.value);
    EXPECT_EQ(console.plain_output, c.text);
    // Emptied so that the next check sees only what PrintNumberLine writes. The blank stays in
    // front of the line end: 42 gives "42 \r\n".
    console.plain_output.clear();
    PrintNumberLine(console, c.value);
    EXPECT_EQ(console.plain_output, c.text + "\r\n");
  }
}

TEST_F(ConsoleTest, FatalStopShowsTheMessageAndThatTheMakeTerminated) {
  console.ClearScreen();
  console.SetCursor(8, 1);

  ShowStop(console, Stop::Fatal("Make script not found in PROG.BAS"));

  const std::string shown = "Make script not found in PROG.BAS.  Make terminated.";
  EXPECT_EQ(console.console_output, " " + shown + "\r\n");
  EXPECT_EQ(screen.RowText(8), " " + shown);
  // The text has 52 characters, so the runs are 1 + 52 + 27 = 80.
  EXPECT_EQ(RowAttributes(screen, 8), AttributeRuns({{1, 7},
                                                     {static_cast<int>(shown.size()), 15},
                                                     {79 - static_cast<int>(shown.size()), 7}}));
  EXPECT_EQ(screen.CursorRow(), 9);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST_F(ConsoleTest, EscapePollWithNoKeyWaitingSeesNoEscape) {
  EXPECT_FALSE(EscapePressed(console));
  EXPECT_EQ(console.console_output, "");
}

TEST_F(ConsoleTest, EscapeTypedAheadIsSeenOnTheSecondPoll) {
  // One poll takes one key from the front, so the A has to go before the 27 is reached.
  console.keys = {'A', 27};

  EXPECT_FALSE(EscapePressed(console));
  EXPECT_EQ(console.keys.size(), 1u);  // the A is taken and lost

  EXPECT_TRUE(EscapePressed(console));
  EXPECT_TRUE(console.keys.empty());
  EXPECT_EQ(console.console_output, "");
}

class OtherKeyTest : public ConsoleTest, public ::testing::WithParamInterface<int> {};

// Cursor and function keys are negative; -27 is Alt+], whose scan code is the
// Escape character's code.
TEST_P(OtherKeyTest, IsTakenAndIsNoEscape) {
  console.keys = {GetParam()};
  EXPECT_FALSE(EscapePressed(console));
  // If the key stayed in the queue, it would keep an Escape typed behind it from being seen by
  // later polls.
  EXPECT_TRUE(console.keys.empty());
  EXPECT_EQ(console.console_output, "");
}

INSTANTIATE_TEST_SUITE_P(Keys, OtherKeyTest, ::testing::Values(-72, -27, 13, 255));

}  // namespace
}  // namespace velm
