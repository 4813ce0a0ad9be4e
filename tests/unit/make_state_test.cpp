// Start-up: the tables, the texts every later step relies on byte for byte,
// the attributes, ReportMissing and the start tick count.

#include "driver/make_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake/fake_platform.h"

namespace velm {
namespace {

// The tables hold MaxEntry + 1 slots so that MaxEntry itself is a valid slot number: 32 + 1 = 33,
// with slot 0 included.
TEST(StartUpTest, TablesHoldThirtyThreeEmptySlots) {
  FakePlatform fake;
  MakeState state(fake);
  StartUp(state);
  EXPECT_EQ(state.MaxEntry, 32);
  // ASSERT, because the loop below indexes both tables without a bounds check.
  ASSERT_EQ(state.EntryTable.size(), static_cast<std::size_t>(state.MaxEntry) + 1);
  ASSERT_EQ(state.EntryStamps.size(), static_cast<std::size_t>(state.MaxEntry) + 1);
  for (int slot = 0; slot <= state.MaxEntry; ++slot) {
    EXPECT_EQ(state.EntryTable[static_cast<std::size_t>(slot)], "") << "slot " << slot;
    EXPECT_EQ(state.EntryStamps[static_cast<std::size_t>(slot)], 0) << "slot " << slot;
  }
  EXPECT_EQ(state.EntryCount, 0);
}

TEST(StartUpTest, PreparedTextsByteForByte) {
  FakePlatform fake;
  MakeState state(fake);
  StartUp(state);
  // Pairs each field's address with its expected text. The loop reads the fields through these
  // pointers, so state must outlive the table; the name tells which text differs when a check
  // fails.
  const std::vector<std::pair<const char*, std::pair<const std::string*, std::string>>> texts = {
      {"EmptyText", {&state.EmptyText, ""}},
      {"BlankText", {&state.BlankText, " "}},
      {"DotText", {&state.DotText, "."}},
      {"SemicolonText", {&state.SemicolonText, ";"}},
      {"TerminatedText", {&state.TerminatedText, ".  Make terminated."}},
      {"LineEnd", {&state.LineEnd, "\r\n"}},
      {"ResponseFileName", {&state.ResponseFileName, "VELM.RSP"}},
      {"BeginKey", {&state.BeginKey, "BEGIN "}},
      {"CommentMark", {&state.CommentMark, "'"}},
      {"SourceExt", {&state.SourceExt, ".BAS"}},
      {"ObjectExt", {&state.ObjectExt, ".OBJ"}},
      {"FindInfo", {&state.FindInfo, "         "}},
  };
  for (const auto& [name, field] : texts) {
    EXPECT_EQ(*field.first, field.second) << name;
  }
}

TEST(StartUpTest, AttributesFlagsAndClock) {
  FakePlatform fake;
  // A negative count, set before StartUp() runs, must come back unchanged: the start time is kept
  // as read, neither clamped nor made positive.
  fake.ticks = -1234567;
  MakeState state(fake);
  StartUp(state);
  EXPECT_EQ(state.BannerAttr, 112);
  EXPECT_EQ(state.HighAttr, 15);
  EXPECT_EQ(state.NormalAttr, 7);
  EXPECT_TRUE(state.ReportMissing);
  EXPECT_FALSE(state.FileMissing);
  EXPECT_EQ(state.StartTicks, -1234567);
  // Start-up shows nothing: the banner screen comes after it.
  EXPECT_EQ(fake.console_output, "");
  // The cursor still on row 1 backs up the empty output checked above.
  EXPECT_EQ(fake.screen.CursorRow(), 1);
}

}  // namespace
}  // namespace velm
