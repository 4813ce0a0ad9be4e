// The portable helpers of the platforms: the tick arithmetic, the console
// mode decisions, the SGR attributes, code page 437 and the terminal
// sequences.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "platform/parts/console_mode.h"
#include "platform/parts/running_records.h"
#include "platform/parts/tick_clock.h"
#include "platform/terminal/cp437_glyphs.h"
#include "platform/terminal/sgr_sequence.h"
#include "platform/terminal/terminal_sequences.h"

namespace velm {
namespace {

// The file of running commands: records in slots of their own, read back
// as written, free slots and what is not a record passed over.
TEST(RunningRecords, ReadBackAsWrittenSlotBySlot) {
  // Two 64-bit maximums are the widest numbers a record can hold, 20 decimal digits each. The
  // bytes mix good records with three things the parser must pass over: a free slot, 41 letters
  // closed by a newline, and a last piece that breaks off without one.
  const RunningRecord largest{UINT64_MAX, UINT64_MAX};
  const std::string bytes = RunningRecordText({4242, 1234567}) + FreeRunningSlotText() +
                            RunningRecordText(largest) + std::string(41, 'x') + "\n" +
                            RunningRecordText({7, 0}) + "cut sh";

  // Slots can be read one by one only if each has the same size, so a record of two single digits
  // and a free slot must both fill kRunningRecordSize.
  for (const std::string& record : {RunningRecordText({1, 2}), FreeRunningSlotText()}) {
    EXPECT_EQ(record.size(), kRunningRecordSize);
  }
  // The order of the slots is kept, and a zero in the second field does not make {7, 0} a free
  // slot.
  EXPECT_EQ(ParseRunningRecords(bytes),
            (std::vector<RunningRecord>{{4242, 1234567}, largest, {7, 0}}));
}

// The expected values follow seconds * 1193182 / 65536, about 18.2 ticks a second, rounded down:
// 3600 s give 65543. The last case passes 32 bits and wraps into the negative: 2^40 s leave 222 *
// 2^24 = 3724541952 modulo 2^32, the other 12345.5 s add 224768, and less 2^32 that is -570200576.
// Its time in nanoseconds would not fit 64 bits either.
TEST(TickClock, CountsPcTimerTicksAndWraps) {
  struct {
    std::int64_t seconds, nanoseconds;
    Ticks ticks;
  } const cases[] = {
      {0, 0, 0},           {0, 999999999, 18},
      {1, 0, 18},          {3600, 0, 65543},
      {65536, 0, 1193182}, {(std::int64_t{1} << 40) + 12345, 500000000, -570200576},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TicksFromClock(c.seconds, c.nanoseconds), c.ticks)
        << c.seconds << " s " << c.nanoseconds << " ns";
  }
}

// Output that is no terminal loses whatever the name says, and a missing name still counts as a
// capable terminal. For the colours an empty value is the same as none; "1" turns them off.
TEST(ConsoleMode, DecidesFromTheTerminalAndTheEnvironment) {
  EXPECT_TRUE(UsesTerminalMode(true, "xterm-256color"));
  EXPECT_TRUE(UsesTerminalMode(true, nullptr));
  EXPECT_FALSE(UsesTerminalMode(true, "dumb"));
  EXPECT_FALSE(UsesTerminalMode(false, "xterm"));
  EXPECT_TRUE(ColoursWanted(nullptr));
  EXPECT_TRUE(ColoursWanted(""));
  EXPECT_FALSE(ColoursWanted("1"));

  // The first variable that is set and not empty decides alone: "C" in lc_all beats a UTF-8 lang,
  // while an empty lc_all lets lc_ctype speak. With none set the answer is no.
  struct {
    const char *lc_all, *lc_ctype, *lang;
    bool utf8;
  } const locales[] = {
      {nullptr, nullptr, "en_US.UTF-8", true},  {nullptr, nullptr, "C.utf8", true},
      {"C", nullptr, "en_US.UTF-8", false},     {"", "de_DE.UTF-8", "C", true},
      {nullptr, "POSIX", "en_US.UTF-8", false}, {nullptr, nullptr, nullptr, false},
  };
  for (const auto& l : locales) {
    // A null char pointer must not be streamed, so the message shows "-" in its place.
    EXPECT_EQ(LocaleIsUtf8(l.lc_all, l.lc_ctype, l.lang), l.utf8)
        << (l.lc_all ? l.lc_all : "-") << " " << (l.lc_ctype ? l.lc_ctype : "-") << " "
        << (l.lang ? l.lang : "-");
  }
}

// The low four bits are the foreground, the next three the background, and bit 7 blinks. The PC
// counts blue as 1 and red as 4, SGR the other way round: 0x1C is foreground 12, so 1;91, on
// background 1, so 44. Attribute 7 is the plain reset, which keeps the terminal's own colours.
// Without colour, 15 keeps only its bold and 112 becomes reverse video.
TEST(SgrAttribute, MapsPcAttributes) {
  struct {
    int attribute;
    bool colour;
    const char* sgr;
  } const cases[] = {
      {7, true, "\x1b[0m"},
      {15, true, "\x1b[0;1;97;40m"},
      {112, true, "\x1b[0;30;47m"},
      {0x1C, true, "\x1b[0;1;91;44m"},    // bright red on blue
      {0x8E, true, "\x1b[0;1;93;40;5m"},  // blinking yellow
      {0x31, true, "\x1b[0;34;46m"},      // blue on cyan
      {0x107, true, "\x1b[0m"},           // only the low byte counts
      {7, false, "\x1b[0m"},
      {15, false, "\x1b[0;1m"},
      {112, false, "\x1b[0;7m"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SgrSequence(c.attribute, c.colour), c.sgr)
        << c.attribute << (c.colour ? " colour" : " NO_COLOR");
  }
}

// Expects whole, well-formed characters of one to three bytes, which reach up to U+FFFF. E2 94 80
// gives 2, then 2 << 6 | 0x14 = 0x94, then 0x94 << 6 | 0 = 0x2500.
std::vector<std::uint32_t> DecodeUtf8(const std::string& bytes) {
  std::vector<std::uint32_t> code_points;
  for (std::size_t i = 0; i < bytes.size();) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : 3;
    std::uint32_t value = length == 1 ? byte : byte & (length == 2 ? 0x1F : 0x0F);
    for (int k = 1; k < length; ++k) {
      value = value << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    }
    code_points.push_back(value);
    i += static_cast<std::size_t>(length);
  }
  return code_points;
}

TEST(Cp437, EveryByteBecomesOneDistinctPrintableCharacter) {
  std::map<std::uint32_t, int> seen;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int byte = 0; byte < 256; ++byte) {
    std::string out;
    AppendCp437Glyph(out, static_cast<unsigned char>(byte), true);
    std::vector<std::uint32_t> decoded = DecodeUtf8(out);
    ASSERT_EQ(decoded.size(), 1u) << byte;
    // Both control ranges are shut out, 0x00 to 0x1F and 0x7F to 0x9F. 0xA0 must pass, as byte 255
    // maps to it.
    EXPECT_FALSE(decoded[0] < 0x20 || (decoded[0] >= 0x7F && decoded[0] < 0xA0))
        << "byte " << byte << " gives a control character";
    // Bytes below 32 are held only to being printable; they may share a character with another
    // byte.
    if (byte >= 32) {
      // On a clash emplace keeps the earlier entry, so the message can name both bytes.
      auto [it, fresh] = seen.emplace(decoded[0], byte);
      EXPECT_TRUE(fresh) << "bytes " << it->second << " and " << byte;
    }
  }
  struct {
    unsigned char byte;
    std::uint32_t code_point;
  } const known[] = {{128, 0xC7},   {176, 0x2591}, {196, 0x2500},
                     {219, 0x2588}, {225, 0xDF},   {255, 0xA0}};
  for (const auto& k : known) {
    std::string out;
    AppendCp437Glyph(out, k.byte, true);
    EXPECT_EQ(DecodeUtf8(out), std::vector<std::uint32_t>{k.code_point}) << int{k.byte};
  }
}

struct ScreenWriteCase {
  const char* label;
  int row, column, attribute;
  std::string text;
  ScreenSize size;
  TerminalStyle style;
  std::string expected;  // between the save and the restore of the cursor
};

class ScreenWriteTest : public testing::TestWithParam<ScreenWriteCase> {};

TEST_P(ScreenWriteTest, WritesTheCellsInOneSequence) {
  const ScreenWriteCase& c = GetParam();
  std::string sequence = ScreenWriteSequence(c.row, c.column, c.attribute, c.text, c.size, c.style);
  // An empty expectation means no output at all, not even the save and restore. The literals are
  // split because a hex escape takes every hex digit behind it: "\x1b7" would be read as one
  // character.
  std::string expected = c.expected.empty() ? ""
                                            : "\x1b"
                                              "7" +
                                                  c.expected +
                                                  "\x1b[0m\x1b"
                                                  "8";
  EXPECT_EQ(sequence, expected);
}

const ScreenSize kStandard{25, 80};
// Colour comes first, UTF-8 second.
const TerminalStyle kUtf8Colour{true, true};

// Cells are numbered along rows of 80: row 0, column 80 lies one before the first cell, so "xy"
// loses its x and y lands on 1;1. A 40-column terminal does not change that count, so "abcd" from
// column 39 shows ab and drops the rest instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Cells, ScreenWriteTest,
    testing::Values(
        ScreenWriteCase{"Normal", 1, 1, 7, "ab", kStandard, kUtf8Colour, "\x1b[0m\x1b[1;1Hab"},
        ScreenWriteCase{"WrapsAtColumn80", 1, 79, 112, "abc", kStandard, kUtf8Colour,
                        "\x1b[0;30;47m\x1b[1;79Hab\x1b[2;1Hc"},
        ScreenWriteCase{"ClipsAtTheLastCell", 25, 80, 7, "xy", kStandard, kUtf8Colour,
                        "\x1b[0m\x1b[25;80Hx"},
        ScreenWriteCase{"BelowTheScreen", 26, 1, 7, "xy", kStandard, kUtf8Colour, ""},
        ScreenWriteCase{"Empty", 1, 1, 7, "", kStandard, kUtf8Colour, ""},
        ScreenWriteCase{"InFrontOfTheScreen", 0, 80, 7, "xy", kStandard, kUtf8Colour,
                        "\x1b[0m\x1b[1;1Hy"},
        ScreenWriteCase{
            "TallerTerminal", 50, 1, 7, "z", {50, 80}, kUtf8Colour, "\x1b[0m\x1b[50;1Hz"},
        ScreenWriteCase{
            "NarrowTerminal", 1, 39, 7, "abcd", {25, 40}, kUtf8Colour, "\x1b[0m\x1b[1;39Hab"},
        ScreenWriteCase{"LineDrawingInUtf8", 4, 1, 7, "\xC4\xC4", kStandard, kUtf8Colour,
                        "\x1b[0m\x1b[4;1H\xE2\x94\x80\xE2\x94\x80"},
        ScreenWriteCase{"AsciiOtherwise",
                        4,
                        1,
                        7,
                        "\xC4\x01\x1b\xE9",
                        kStandard,
                        {true, false},
                        "\x1b[0m\x1b[4;1H-???"},
        ScreenWriteCase{
            "NoColour", 2, 2, 15, "!", kStandard, {false, true}, "\x1b[0;1m\x1b[2;2H!"}),
    test_support::CaseName());

// Column 92 is 80 + 12, hence column 12 of the next row. A place before the screen is held at its
// first cell.
TEST(CursorPosition, FollowsTheCellsOfThe80ColumnScreen) {
  EXPECT_EQ(CursorPositionSequence(6, 1), "\x1b[6;1H");
  EXPECT_EQ(CursorPositionSequence(12, 80), "\x1b[12;80H");
  EXPECT_EQ(CursorPositionSequence(12, 92), "\x1b[13;12H");
  EXPECT_EQ(CursorPositionSequence(0, -3), "\x1b[1;1H");
}

// Unlike a screen write, this leaves the byte C4 as it is, with no line-drawing character in its
// place.
TEST(AttributedText, WrapsTheBytesUnchangedInTheAttribute) {
  EXPECT_EQ(AttributedTextSequence("Linking:  \xC4", 15, true),
            "\x1b[0;1;97;40mLinking:  \xC4\x1b[0m");
}

// A name that holds an escape sequence must not clear the screen or set the
// window's title: each control byte shows as its glyph, every other byte
// (UTF-8 names among them) as it is.
TEST(ShownText, ShowsControlBytesAsGlyphs) {
  const struct {
    const char* text;
    bool utf8;
    const char* shown;
  } cases[] = {
      {"plain name.c", true, "plain name.c"},
      {"h\x1b]2;T\x07.h", true, "h\xE2\x86\x90]2;T\xE2\x80\xA2.h"},
      {"tab\there\x7F", true, "tab\xE2\x97\x8Bhere\xE2\x8C\x82"},
      {"gr\xC3\xBC\xC3\x9F.c", true, "gr\xC3\xBC\xC3\x9F.c"},
      {"h\x1b[2J.h\r\n", false, "h?[2J.h??"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownText(c.text, c.utf8), c.shown) << c.text;
}

// The text gets one column less than the width, 79 of 80, since filling the last one can make a
// terminal wrap and the closing return would then land on the wrong row.
TEST(ProgressLine, FillsTheRowButItsLastColumnAndReturnsToItsStart) {
  const std::string prefix = "\r\x1b[0m";
  const std::string suffix = "\x1b[K\r";
  EXPECT_EQ(ProgressLineSequence("[1/2] 1 running: a.c", 80, kUtf8Colour),
            prefix + "[1/2] 1 running: a.c" + suffix);
  EXPECT_EQ(ProgressLineSequence(std::string(90, 'x'), 80, kUtf8Colour),
            prefix + std::string(79, 'x') + suffix);
  EXPECT_EQ(ProgressLineSequence(std::string(50, 'x'), 40, kUtf8Colour),
            prefix + std::string(39, 'x') + suffix);
  // The terminal's whole row, not the 80 columns of the screen.
  EXPECT_EQ(ProgressLineSequence(std::string(150, 'x'), 132, kUtf8Colour),
            prefix + std::string(131, 'x') + suffix);
  // A UTF-8 character is one column, and is never cut in two.
  EXPECT_EQ(ProgressLineSequence(std::string(78, 'x') + "\xC3\xBC\xC3\xBC", 80, kUtf8Colour),
            prefix + std::string(78, 'x') + "\xC3\xBC" + suffix);
  // Control bytes in the text turn into glyphs here too, so only the frame around it steers the
  // terminal.
  EXPECT_EQ(ProgressLineSequence("a\x1b[2Jb", 80, kUtf8Colour),
            prefix + "a\xE2\x86\x90[2Jb" + suffix);
  EXPECT_EQ(EraseLineSequence(), "\r\x1b[K");
}

}  // namespace
}  // namespace velm
