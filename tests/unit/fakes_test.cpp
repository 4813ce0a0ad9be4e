// The fake's console rules and file stamps are what every screen and
// rebuild assertion in the other tests rests on, so they are pinned here.

#include "base/dos_stamp.h"
#include "common/labelled_cases.h"
#include "fake/fake_console.h"
#include "fake/fake_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace velm {
namespace {

struct CellIs {
  int row;
  int column;
  char character;
};

// The start may lie off the screen, as at column 92 or row 40. Only the cells listed are compared,
// so some cases also name one that must stay blank.
struct PlainCase {
  const char* name;
  int start_row;
  int start_column;
  std::string bytes;
  int cursor_row;
  int cursor_column;
  std::vector<CellIs> cells;
  int beeps;
};

class PlainOutputTest : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainOutputTest, FollowsTheConsoleRules) {
  const PlainCase& c = GetParam();
  FakeConsole fake;
  fake.SetCursor(c.start_row, c.start_column);
  fake.WriteBytes(c.bytes);
  EXPECT_EQ(fake.screen.CursorRow(), c.cursor_row);
  EXPECT_EQ(fake.screen.CursorColumn(), c.cursor_column);
  for (const CellIs& cell : c.cells) {
    // Where char is signed, a byte above 0x7F would turn negative in this comparison without the
    // cast.
    EXPECT_EQ(fake.screen.Char(cell.row, cell.column), static_cast<unsigned char>(cell.character))
        << "row " << cell.row << ", column " << cell.column;
  }
  EXPECT_EQ(fake.screen.Beeps(), c.beeps);
  EXPECT_EQ(fake.plain_output, c.bytes);
}

// In the first case B fills column 80 and the cursor stands on row 4, column 1 at once, without
// waiting for another character. From column 92 the wrap comes before the character: A lands on
// row 4, column 1 and the cursor ends at column 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlainOutputTest,
    ::testing::Values(
        PlainCase{"WrapsAtOnceAfterColumn80",
                  3,
                  79,
                  "AB",
                  4,
                  1,
                  {{3, 79, 'A'}, {3, 80, 'B'}, {4, 1, ' '}},
                  0},
        PlainCase{"CarriageReturnGoesToColumn1",
                  3,
                  5,
                  "xy\rZ",
                  3,
                  2,
                  {{3, 1, 'Z'}, {3, 5, 'x'}, {3, 6, 'y'}},
                  0},
        PlainCase{"LineFeedKeepsTheColumn", 3, 5, "\nQ", 4, 6, {{4, 5, 'Q'}, {3, 5, ' '}}, 0},
        PlainCase{"BellCountsAndMovesNothing", 3, 5, "\a\a", 3, 5, {{3, 5, ' '}}, 2},
        PlainCase{"ColumnBeyond80WrapsFirst", 3, 92, "A", 4, 2, {{4, 1, 'A'}, {3, 80, ' '}}, 0},
        PlainCase{"OtherControlBytesAreCharacters",
                  3,
                  1,
                  "\t\x1A\x1B",
                  3,
                  4,
                  {{3, 1, '\t'}, {3, 2, '\x1A'}, {3, 3, '\x1B'}},
                  0},
        PlainCase{"RowBeyondTheScreenIsTheLastRow", 40, 1, "A", 25, 2, {{25, 1, 'A'}}, 0}),
    test_support::CaseName());

TEST(FakeScreenTest, PlainOutputKeepsTheCellsAttribute) {
  FakeConsole fake;
  fake.ScreenWrite(2, 1, 112, "banner");
  fake.SetCursor(2, 1);
  // "banner" colours columns 1 to 6 and the seven characters of "plain!!" reach one further, so
  // column 6 keeps 112 and column 7 has the 7 of a cell the banner never touched.
  fake.WriteBytes("plain!!");
  EXPECT_EQ(fake.screen.RowText(2), "plain!!");
  EXPECT_EQ(fake.screen.Attr(2, 6), 112);
  EXPECT_EQ(fake.screen.Attr(2, 7), 7);
}

// Both ways of moving down from the last row scroll the cells together with
// their attributes and leave a blank last row in attribute 7.
class ScrollTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ScrollTest, CarriesCellsWithTheirAttributes) {
  FakeConsole fake(4);
  fake.ScreenWrite(1, 1, 112, "top");
  fake.ScreenWrite(2, 1, 112, "second");
  // This is the last cell of the four rows: "x" fills it and wraps, while "\n" moves down
  // directly. The ScreenWrite that follows leaves the cursor here.
  fake.SetCursor(4, 80);
  fake.ScreenWrite(4, 1, 15, "status");
  fake.WriteBytes(GetParam());

  EXPECT_EQ(fake.screen.RowText(1), "second");
  EXPECT_EQ(fake.screen.Attr(1, 1), 112);
  // Only six characters are compared, because "x" was put in column 80 of this row before it moved
  // up from row 4.
  EXPECT_EQ(fake.screen.RowText(3).substr(0, 6), "status");
  EXPECT_EQ(fake.screen.Attr(3, 6), 15);
  EXPECT_EQ(fake.screen.Row(4), std::string(80, ' '));
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(fake.screen.Attr(4, column), 7);
  EXPECT_EQ(fake.screen.CursorRow(), 4);
}

INSTANTIATE_TEST_SUITE_P(Triggers, ScrollTest, ::testing::Values("\n", "x"));

TEST(FakeScreenTest, ScreenWriteWrapsRowsAndDropsWhatPassesTheLastCell) {
  FakeConsole fake(3);
  fake.SetCursor(2, 7);
  // "ab" takes columns 79 and 80 and "cd" goes on in row 2. On row 3 only "ABC" fits from column
  // 78, and "DEFG" is dropped.
  fake.ScreenWrite(1, 79, 0x170, "abcd");
  fake.ScreenWrite(3, 78, 15, "ABCDEFG");

  EXPECT_EQ(fake.screen.Row(1), std::string(78, ' ') + "ab") << "no scrolling, no wrap-around";
  EXPECT_EQ(fake.screen.RowText(2), "cd");
  // Only the low byte of an attribute is kept: 0x170 becomes 0x70.
  EXPECT_EQ(fake.screen.Attr(2, 2), 0x70);
  EXPECT_EQ(fake.screen.Row(3).substr(77), "ABC");
  EXPECT_EQ(fake.screen.Attr(3, 80), 15);
  EXPECT_EQ(fake.screen.CursorRow(), 2);
  EXPECT_EQ(fake.screen.CursorColumn(), 7);
  EXPECT_TRUE(fake.console_output.empty());
}

TEST(FakeScreenTest, ScreenWriteOfNothingChangesNoCell) {
  FakeConsole fake;
  fake.ScreenWrite(5, 3, 15, "");
  // The attribute is checked because a blank cell that had been coloured would still read as a
  // blank.
  EXPECT_EQ(fake.screen.Attr(5, 3), 7);
}

TEST(FakeScreenTest, WriteAtCursorLeavesTheCursorBehindTheTextOnItsRow) {
  FakeConsole fake;
  fake.SetCursor(24, 2);
  const std::string message(90, 'm');
  // From column 2, 79 of the 90 characters fill row 24 and the other 11 go to row 25. The cursor's
  // column counts them all without wrapping: 2 + 90 = 92.
  fake.WriteAtCursor(message, 15);

  EXPECT_EQ(fake.screen.Row(24).substr(1), std::string(79, 'm'));
  EXPECT_EQ(fake.screen.RowText(25), std::string(11, 'm'));
  EXPECT_EQ(fake.screen.Attr(24, 1), 7);
  EXPECT_EQ(fake.screen.Attr(24, 2), 15);
  EXPECT_EQ(fake.screen.Attr(25, 11), 15);
  EXPECT_EQ(fake.screen.Attr(25, 12), 7);
  EXPECT_EQ(fake.screen.CursorRow(), 24);
  EXPECT_EQ(fake.screen.CursorColumn(), 92);
  EXPECT_EQ(fake.console_output, message);
  EXPECT_TRUE(fake.plain_output.empty());

  // Beyond column 80 the next character goes to column 1 of the next row.
  fake.WriteBytes("P");
  EXPECT_EQ(fake.screen.Char(25, 1), 'P');
  EXPECT_EQ(fake.screen.Attr(25, 1), 15);
}

TEST(FakeScreenTest, WriteAtCursorOnTheLastRowDoesNotScroll) {
  FakeConsole fake(3);
  fake.ScreenWrite(1, 1, 7, "top");
  fake.SetCursor(3, 75);
  // Columns 75 to 80 take "012345" and "6789" is dropped, which keeps "top" on row 1. The cursor's
  // column still counts all ten: 75 + 10 = 85.
  fake.WriteAtCursor("0123456789", 15);
  EXPECT_EQ(fake.screen.RowText(1), "top");
  EXPECT_EQ(fake.screen.Row(3).substr(74), "012345");
  EXPECT_EQ(fake.screen.CursorColumn(), 85);
}

TEST(FakeScreenTest, PlainModeIsAConsoleWithoutAScreen) {
  FakeConsole fake;
  fake.plain_mode = true;
  fake.WriteBytes("a");
  fake.ClearScreen();
  // Without a screen this move does nothing, so "msg" follows directly on the "a", and its
  // attribute 15 is ignored as well.
  fake.SetCursor(10, 10);
  fake.ScreenWrite(1, 1, 112, "banner");
  fake.WriteAtCursor("msg", 15);
  fake.ShowProgress("progress");
  fake.EraseProgress();
  fake.WriteBytes("\r\n");

  EXPECT_EQ(fake.plain_output, "amsg\r\n");
  EXPECT_EQ(fake.console_output, "amsg\r\n");
  // The fake's cells still follow the plain bytes, which shows that neither ClearScreen nor the
  // banner touched them.
  EXPECT_EQ(fake.screen.RowText(1), "amsg");
  EXPECT_EQ(fake.screen.Attr(1, 2), 7);
  EXPECT_EQ(fake.screen.CursorRow(), 2);
}

// Text of velm's own on a screen: every byte a cell, as a terminal shows a
// control byte as its glyph; without a screen, the bytes as they are.
TEST(FakeScreenTest, TextShowsControlBytesAsCells) {
  FakeConsole fake;
  fake.SetCursor(3, 1);
  // WriteBytes would take the "\r" as a move to column 1. Here each of the 7 bytes fills a cell,
  // so the cursor goes from column 1 to column 8.
  fake.WriteText("a\r\x1B[2Jb");
  EXPECT_EQ(fake.screen.RowText(3), "a\r\x1B[2Jb");
  EXPECT_EQ(fake.screen.CursorRow(), 3);
  EXPECT_EQ(fake.screen.CursorColumn(), 8);
  EXPECT_EQ(fake.plain_output, "a\r\x1B[2Jb");
}

TEST(FakeScreenTest, ProgressLineStandsOnTheCursorsRowUntilErased) {
  FakeConsole fake;
  fake.SetCursor(7, 1);
  fake.ShowProgress(std::string(85, 'p'));
  EXPECT_EQ(fake.screen.Row(7), std::string(79, 'p') + " ") << "the last column stays empty";
  EXPECT_EQ(fake.screen.CursorColumn(), 1);
  fake.ShowProgress("shorter");
  EXPECT_EQ(fake.screen.RowText(7), "shorter");
  fake.EraseProgress();
  EXPECT_EQ(fake.screen.RowText(7), "");
  EXPECT_EQ(fake.screen.CursorRow(), 7);
  EXPECT_EQ(fake.screen.CursorColumn(), 1);
  // The record holds the texts as given: all 85 characters of the first, though 79 were shown.
  EXPECT_EQ(fake.progress_lines, (std::vector<std::string>{std::string(85, 'p'), "shorter"}));
  EXPECT_TRUE(fake.plain_output.empty());
}

TEST(FakeFilesTest, ReadsStopAtAnInjectedErrorAndAtTheEnd) {
  FakeFiles fake;
  fake.AddFile("a.bas", "0123456789", 1);
  fake.files["a.bas"].read_error_at = 6;
  const std::unique_ptr<InputFile> input = fake.OpenInputFile("a.bas");
  ASSERT_NE(input, nullptr);
  char buffer[8];
  // The error at offset 6 cuts this read short: the six bytes before it are delivered, and the
  // next read reports the error.
  EXPECT_EQ(input->Read(buffer, 8), 6);
  EXPECT_EQ(std::string(buffer, 6), "012345");
  EXPECT_EQ(input->Read(buffer, 8), -1);

  // Clearing the error reaches the file already open, which goes on from offset 6.
  fake.files["a.bas"].read_error_at.reset();
  EXPECT_EQ(input->Read(buffer, 8), 4) << "the failed read moved nothing";
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(input->Read(buffer, 8), 0);
}

// The stamps the tests give fake files must be the ones the real platform
// packs for the same local time, or the rebuild decisions tested on the fake
// would not be the ones velm makes.
TEST(FakeFilesTest, StampsAreWhatThePlatformPacks) {
  // 1980 and 2107 are the first and last years a DOS date can hold, and 2043 and 2044 lie on
  // either side of the change of sign. The odd seconds, 31 and 59, have no exact DOS time, which
  // counts in steps of two.
  const struct {
    int year, month, day, hour, minute, second;
  } times[] = {
      {1992, 4, 12, 13, 45, 31}, {1980, 1, 1, 0, 0, 0},      {2043, 12, 31, 23, 59, 58},
      {2044, 1, 1, 0, 0, 0},     {2107, 12, 31, 23, 59, 59},
  };
  for (const auto& t : times) {
    std::tm local{};
    local.tm_year = t.year - 1900;
    local.tm_mon = t.month - 1;
    local.tm_mday = t.day;
    local.tm_hour = t.hour;
    local.tm_min = t.minute;
    local.tm_sec = t.second;
    const DosDateTime packed = PackDosDateTime(local);
    // The date goes in the upper 16 bits, widened first so that its top bit is not shifted into
    // the sign of an int. Years count from 1980, so 2044 is 64, which sets the highest of the
    // seven year bits and with it bit 31 of the stamp.
    EXPECT_EQ(FakeFiles::MakeStamp(t.year, t.month, t.day, t.hour, t.minute, t.second),
              static_cast<FileStamp>(static_cast<std::uint32_t>(packed.date) << 16 | packed.time))
        << t.year;
  }
  // From 2044 on the stamp is negative, older than any earlier one.
  EXPECT_LT(FakeFiles::MakeStamp(2044, 1, 1, 0, 0, 0), 0);
}

}  // namespace
}  // namespace velm
