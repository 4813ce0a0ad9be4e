// Stamps on a real disk as only POSIX gives them: the time of the zone a
// process sets, and the finer time to the nanosecond.

#include "platform/system_parts.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "common/labelled_cases.h"
#include "posix/posix_test_support.h"

namespace velm {
namespace {

struct LocalStampCase {
  const char* label;
  const char* zone;
  std::time_t modified;
  std::uint16_t date;
  std::uint16_t time;
};

class LocalStampTest : public testing::TestWithParam<LocalStampCase> {};

// The stamp packs the time of the zone velm runs in (the contract suite
// holds the packing itself, in UTC).
TEST_P(LocalStampTest, PacksTheModificationTimeAsLocalDosWords) {
  const LocalStampCase& c = GetParam();
  ScopedTimeZone zone(c.zone);
  TempDir dir;
  WriteFile(dir.Path("file.bas"), "x");
  SetModificationTime(dir.Path("file.bas"), c.modified);
  SystemParts platform;

  const FileLookup entry = platform.files.FindEntry(dir.Path("file.bas"));

  ASSERT_TRUE(Found(entry));
  EXPECT_EQ(entry.stamp, StampOf(c.date, c.time));
}

INSTANTIATE_TEST_SUITE_P(
    Zones, LocalStampTest,
    testing::Values(
        // 2024-03-15 10:31:07 UTC.
        LocalStampCase{"LocalTimeFivehoursEast", "XST-5", 1710498667, 0x586F, 0x7BE3},
        // 23:59:59 UTC on the last day of 1979 is already 1980 there.
        LocalStampCase{"1980InLocalTimeOnly", "XST-5", 315532799, 0x0021, 0x2000 | (59 << 5) | 29}),
    test_support::CaseName());

// One run converts each moment once and keeps it: moments that are kept
// side by side, or in place of one another, still give their own stamps.
TEST(StampResolution, EveryMomentOfARunHasItsOwnStamp) {
  ScopedTimeZone zone("UTC0");
  const std::time_t half_past_ten = 1710498600;  // 2024-03-15 10:30:00
  const std::uint16_t time_words[] = {
      10 << 11 | 30 << 5,      // 10:30:00
      10 << 11 | 31 << 5 | 2,  // 10:31:04, 64 seconds on
      11 << 11 | 34 << 5,      // 11:34:00, 64 minutes on
  };
  const std::time_t moments[] = {half_past_ten, half_past_ten + 64, half_past_ten + 64 * 60};
  TempDir dir;
  WriteFile(dir.Path("a"), "");
  SystemParts platform;
  for (const int i : {0, 1, 0, 2, 0, 1}) {
    SetModificationTime(dir.Path("a"), moments[i]);
    EXPECT_EQ(platform.files.FindEntry(dir.Path("a")).stamp, StampOf(0x586F, time_words[i]))
        << moments[i];
  }
}

// Within one two-second unit, and for dates that clamp to 1980, the finer
// time is the modification time to the nanosecond.
TEST(StampResolution, FinerTimeKeepsTheNanoseconds) {
  ScopedTimeZone zone("UTC0");
  const std::time_t half_past_ten = 1710498600;  // 2024-03-15 10:30:00
  const std::time_t before1980 = 157766400;      // 1975-01-01 00:00:00
  TempDir dir;
  WriteFile(dir.Path("a"), "");
  SystemParts platform;
  for (const std::time_t when : {half_past_ten, before1980}) {
    for (const long nanoseconds : {0L, 1L, 999999999L}) {
      const timespec times[2] = {{when, nanoseconds}, {when, nanoseconds}};
      ASSERT_EQ(utimensat(AT_FDCWD, dir.Path("a").c_str(), times, 0), 0);
      EXPECT_EQ(platform.files.FindEntry(dir.Path("a")).fine_time,
                static_cast<ModificationTime>(when) * 1000000000 + nanoseconds)
          << when << " and " << nanoseconds << " ns";
    }
  }
}

}  // namespace
}  // namespace velm
