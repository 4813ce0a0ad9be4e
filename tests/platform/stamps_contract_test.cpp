// Stamps on a real disk, on every system: the modification time packed as
// DOS words, and the finer time that decides between equal stamps.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/labelled_cases.h"
#include "platform/platform_test_support.h"
#include "platform/system_parts.h"

namespace velm::platform_test {
namespace {

// Cases print as their label when a test fails.
using test_support::PrintTo;

// Checks the stamp and fine time that a lookup reports for files whose modification time the test
// has set. Each test writes its files, sets their times, looks them up through SystemParts and
// compares. StampOf builds the expected stamp with the date in the high word, so later stamps
// compare greater: 0x586F and 0x53E3 give 0x586F53E3.
FileStamp StampOf(std::uint16_t date, std::uint16_t time) {
  return static_cast<FileStamp>(static_cast<std::uint32_t>(date) << 16 | time);
}

// Moments outside 1980 to 2107 are expected to take the nearest end of that range. Where a case
// leaves out the nanoseconds they are zero.
struct StampCase {
  const char* label;
  Moment modified;
  // Years since 1980 times 512, plus month times 32, plus day: 2024-03-15 is 44 * 512 + 3 * 32 +
  // 15 = 0x586F.
  std::uint16_t date;
  // Hours times 2048, plus minutes times 32, plus half the seconds: 10:31:07 is 10 * 2048 + 31 *
  // 32 + 3 = 0x53E3.
  std::uint16_t time;
};

class StampTest : public testing::TestWithParam<StampCase> {};

TEST_P(StampTest, PacksTheModificationTimeAsDosWordsAndKeepsTheFineTime) {
  const StampCase& c = GetParam();
  // DOS words hold local time, so the zone must be fixed before the lookup.
  const UtcLocalTime utc;
  Folder folder;
  WriteFile(folder.Path("file.bas"), "x");
  // Comes after the write, which would set the time to now.
  SetModificationTime(folder.Path("file.bas"), c.modified);
  SystemParts platform;

  const FileLookup entry = platform.files.FindEntry(folder.Path("file.bas"));

  ASSERT_EQ(entry.result, FileLookup::Result::kFound);
  EXPECT_EQ(entry.stamp, StampOf(c.date, c.time));
  // The fine time is not held to the DOS range: it stays exact even where the stamp is clamped.
  EXPECT_EQ(entry.fine_time, FineTimeOf(c.modified));
}

INSTANTIATE_TEST_SUITE_P(Times, StampTest,
                         testing::Values(
                             // 2024-03-15 10:31:07.5: the seconds are halved, the rest dropped.
                             StampCase{"Ordinary", {1710498667, 500000000}, 0x586F, 0x53E3},
                             // 1975-06-01 12:00:00.
                             StampCase{"Before1980", {170856000}, 0x0021, 0},
                             StampCase{"LastSecondBefore1980", {315532799}, 0x0021, 0},
                             StampCase{"FirstMomentOf1980", {315532800}, 0x0021, 0},
                             // 2107-12-31 23:59:59.
                             StampCase{"LastPackableMoment", {4354819199}, 0xFF9F, 0xBF7D},
                             // 2108-01-01 00:00:00, and 2110-01-01.
                             StampCase{"FirstMomentAfter2107", {4354819200}, 0xFF9F, 0xBF7D},
                             StampCase{"After2107", {4417977600}, 0xFF9F, 0xBF7D}),
                         test_support::CaseName());

TEST(StampResolution, TwoSecondUnitsDecideEquality) {
  const UtcLocalTime utc;
  const std::int64_t half_past_ten = 1710498600;  // 2024-03-15 10:30:00
  // Units start on even seconds: offsets 0 and 1 share one, 1 and 2 straddle a border, 2 and 3
  // share the next. One second apart is thus sometimes equal, sometimes not.
  struct {
    std::int64_t first, second;
    bool equal;
  } const cases[] = {
      {half_past_ten, half_past_ten + 1, true},
      {half_past_ten + 1, half_past_ten + 2, false},
      {half_past_ten + 2, half_past_ten + 3, true},
  };
  Folder folder;
  WriteFile(folder.Path("a"), "");
  WriteFile(folder.Path("b"), "");
  SystemParts platform;
  for (const auto& c : cases) {
    SetModificationTime(folder.Path("a"), {c.first});
    SetModificationTime(folder.Path("b"), {c.second});
    EXPECT_EQ(platform.files.FindEntry(folder.Path("a")).stamp ==
                  platform.files.FindEntry(folder.Path("b")).stamp,
              c.equal)
        << c.first << " and " << c.second;
  }
}

// Within one two-second unit the stamps are equal; the fine time still
// tells which file was written later.
TEST(StampResolution, FineTimeOrdersEqualStamps) {
  // No fixed zone is needed: an offset of whole minutes moves both times alike and keeps them in
  // one unit.
  Folder folder;
  WriteFile(folder.Path("a"), "");
  WriteFile(folder.Path("b"), "");
  // 2024-03-15 10:30:00.1 and 10:30:01.9.
  SetModificationTime(folder.Path("a"), {1710498600, 100000000});
  // Seconds 0.1 and 1.9 both halve to 0 once the fraction is dropped.
  SetModificationTime(folder.Path("b"), {1710498601, 900000000});
  SystemParts platform;

  const FileLookup a = platform.files.FindEntry(folder.Path("a"));
  const FileLookup b = platform.files.FindEntry(folder.Path("b"));

  EXPECT_EQ(a.stamp, b.stamp);
  EXPECT_LT(a.fine_time, b.fine_time);
}

}  // namespace
}  // namespace velm::platform_test
