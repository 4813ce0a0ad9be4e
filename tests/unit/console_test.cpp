// The console layer on the fake screen: the banner screen, status text, the
// number format, the fatal stop and the Escape poll.

#include "console/console.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

#include "driver/make_state.h"
#include "fake/fake_platform.h"
#include "unit/run_to_exit.h"

namespace velm {
namespace {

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
  for (const auto& [count, attribute] : runs) attributes.insert(attributes.end(), count, attribute);
  return attributes;
}

const std::string kBlankRow(80, ' ');

struct ConsoleTest : ::testing::Test {
  ConsoleTest() { StartUp(state); }
  FakePlatform fake;
  MakeState state{fake};
};

TEST_F(ConsoleTest, BannerScreenIsTheWholeScreen) {
  // Whatever stood there before must go: the banner begins with a clear.
  fake.ScreenWrite(10, 5, 0x1E, "left over");
  fake.SetCursor(20, 30);
  fake.WritePlain("more");

  BannerScreen(state);

  const std::string banner = " Version 1.24" + std::string(21, ' ') + "Tallowforge" +
                             std::string(22, ' ') + "Apr 12, 1992 ";
  ASSERT_EQ(banner.size(), 80u);
  for (int row = 1; row <= fake.screen.Rows(); ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    if (row == 1) {
      EXPECT_EQ(fake.screen.Row(row), banner);
      EXPECT_EQ(RowAttributes(fake.screen, row), AttributeRuns({{80, 112}}));
    } else if (row == 4) {
      EXPECT_EQ(fake.screen.Row(row), std::string(80, '\xC4'));
      EXPECT_EQ(RowAttributes(fake.screen, row), AttributeRuns({{80, 7}}));
    } else {
      EXPECT_EQ(fake.screen.Row(row), kBlankRow);
      EXPECT_EQ(RowAttributes(fake.screen, row), AttributeRuns({{80, 7}}));
    }
  }
  EXPECT_EQ(fake.screen.CursorRow(), 6);
  EXPECT_EQ(fake.screen.CursorColumn(), 1);
  EXPECT_EQ(fake.plain_output, "more");  // the banner itself is no plain output
}

struct StatusCase {
  const char* name;
  int row;
  int column;
  std::string message;
  // Where the message itself begins; the blank stands in the cell before.
  int message_row;
  int message_column;
  int cursor_row;
  int cursor_column;
};

class StatusTextTest : public ConsoleTest,
                       public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusTextTest, BlankThenBrightMessageThenCursorBehindIt) {
  const StatusCase& c = GetParam();
  fake.ClearScreen();
  fake.SetCursor(c.row, c.column);
  state.MessageText = c.message;

  StatusText(state);

  // The blank is plain output; the message is not.
  EXPECT_EQ(fake.plain_output, " ");
  EXPECT_EQ(fake.console_output, " " + c.message);
  EXPECT_EQ(state.MessageText, c.message);

  // Cells in reading order, counted from 0.
  const int first = (c.message_row - 1) * 80 + (c.message_column - 1);
  const auto cell_char = [&](int index) { return fake.screen.Char(index / 80 + 1, index % 80 + 1); };
  const auto cell_attr = [&](int index) { return fake.screen.Attr(index / 80 + 1, index % 80 + 1); };
  EXPECT_EQ(cell_char(first - 1), ' ');
  EXPECT_EQ(cell_attr(first - 1), 7);
  for (int i = 0; i < static_cast<int>(c.message.size()); ++i) {
    SCOPED_TRACE("message character " + std::to_string(i + 1));
    EXPECT_EQ(cell_char(first + i), static_cast<unsigned char>(c.message[i]));
    EXPECT_EQ(cell_attr(first + i), 15);
  }
  const int behind = first + static_cast<int>(c.message.size());
  EXPECT_EQ(cell_char(behind), ' ');
  EXPECT_EQ(cell_attr(behind), 7);

  EXPECT_EQ(fake.screen.CursorRow(), c.cursor_row);
  EXPECT_EQ(fake.screen.CursorColumn(), c.cursor_column);
}

std::string Digits(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>('0' + i % 10);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatusTextTest,
    ::testing::Values(
        StatusCase{"AtColumnOne", 12, 1, "Compiling:  ", 12, 2, 12, 14},
        // The blank fills column 80, so the message begins the next row.
        StatusCase{"AtColumnEighty", 12, 80, "Linking:  ", 13, 1, 13, 11},
        // Runs on into the next row; the cursor stays on the row it began.
        StatusCase{"NinetyCharacters", 10, 1, Digits(90), 10, 2, 10, 92},
        StatusCase{"EmptyMessageLeavesOnlyTheBlank", 12, 1, "", 12, 2, 12, 2}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

TEST_F(ConsoleTest, StatusLineContinuesInPlainOutputOnItsRow) {
  fake.ClearScreen();
  fake.SetCursor(12, 1);
  state.MessageText = "Compiling:  ";
  StatusText(state);
  PrintLine(state, "Press ESC to abort.");

  EXPECT_EQ(fake.screen.RowText(12), " Compiling:  Press ESC to abort.");
  EXPECT_EQ(RowAttributes(fake.screen, 12),
            AttributeRuns({{1, 7}, {12, 15}, {67, 7}}));
  EXPECT_EQ(fake.screen.CursorRow(), 13);
  EXPECT_EQ(fake.screen.CursorColumn(), 1);
}

TEST_F(ConsoleTest, StatusTextOnTheLastRowScrollsUpWithItsLineEnd) {
  fake.ClearScreen();
  fake.SetCursor(25, 1);
  state.MessageText = "Linking:  ";
  StatusText(state);

  // Not yet scrolled: the message stands on the last row.
  EXPECT_EQ(fake.screen.RowText(25), " Linking:");
  EXPECT_EQ(fake.screen.Row(24), kBlankRow);

  EmptyLine(state);

  EXPECT_EQ(fake.screen.RowText(24), " Linking:");
  EXPECT_EQ(RowAttributes(fake.screen, 24), AttributeRuns({{1, 7}, {10, 15}, {69, 7}}));
  EXPECT_EQ(fake.screen.Row(25), kBlankRow);
  EXPECT_EQ(RowAttributes(fake.screen, 25), AttributeRuns({{80, 7}}));
  EXPECT_EQ(fake.screen.CursorRow(), 25);
  EXPECT_EQ(fake.screen.CursorColumn(), 1);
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
    FakePlatform fake;
    MakeState state(fake);
    StartUp(state);
    PrintNumber(state, c.value);
    EXPECT_EQ(fake.plain_output, c.text);
    fake.plain_output.clear();
    PrintNumberLine(state, c.value);
    EXPECT_EQ(fake.plain_output, c.text + "\r\n");
  }
}

TEST_F(ConsoleTest, FatalStopShowsTheMessageTerminatedAndEndsTheRun) {
  fake.ClearScreen();
  fake.SetCursor(8, 1);
  state.MessageText = "Make script not found in PROG.BAS";

  EXPECT_EQ(RunToExit([&] { FatalStop(state); }), 1);

  const std::string shown = "Make script not found in PROG.BAS.  Make terminated.";
  EXPECT_EQ(fake.console_output, " " + shown + "\r\n");
  EXPECT_EQ(fake.screen.RowText(8), " " + shown);
  EXPECT_EQ(RowAttributes(fake.screen, 8),
            AttributeRuns({{1, 7},
                           {static_cast<int>(shown.size()), 15},
                           {79 - static_cast<int>(shown.size()), 7}}));
  EXPECT_EQ(fake.screen.CursorRow(), 9);
  EXPECT_EQ(fake.screen.CursorColumn(), 1);
}

TEST_F(ConsoleTest, EscapeCheckWithNoKeyWaitingReturnsAtOnce) {
  state.KeyCode = 99;
  EXPECT_EQ(RunToExit([&] { EscapeCheck(state); }), std::nullopt);
  EXPECT_EQ(state.KeyCode, 0);
  EXPECT_EQ(fake.console_output, "");
}

TEST_F(ConsoleTest, EscapeTypedAheadStopsTheRunOnTheSecondCall) {
  fake.keys = {'A', 27};

  EXPECT_EQ(RunToExit([&] { EscapeCheck(state); }), std::nullopt);
  EXPECT_EQ(state.KeyCode, 'A');
  EXPECT_EQ(fake.keys.size(), 1u);  // the A is taken and lost
  EXPECT_EQ(fake.console_output, "");

  EXPECT_EQ(RunToExit([&] { EscapeCheck(state); }), 1);
  EXPECT_EQ(fake.console_output, " ESC pressed.  Make terminated.\r\n");
}

class OtherKeyTest : public ConsoleTest, public ::testing::WithParamInterface<int> {};

// Cursor and function keys are negative; -27 is Alt+], whose scan code is the
// Escape character's code.
TEST_P(OtherKeyTest, IsTakenAndNeverStopsTheRun) {
  fake.keys = {GetParam()};
  EXPECT_EQ(RunToExit([&] { EscapeCheck(state); }), std::nullopt);
  EXPECT_EQ(state.KeyCode, GetParam());
  EXPECT_TRUE(fake.keys.empty());
  EXPECT_EQ(fake.console_output, "");
}

INSTANTIATE_TEST_SUITE_P(Keys, OtherKeyTest, ::testing::Values(-72, -27, 13, 255));

}  // namespace
}  // namespace velm
