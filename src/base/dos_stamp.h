#pragma once

#include <cstdint>
#include <ctime>

namespace velm {

struct DosDateTime {
  std::uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day
  std::uint16_t time = 0;  // hours << 11 | minutes << 5 | seconds / 2
};

// The earliest and the latest moment the two words can hold.
DosDateTime FirstDosMoment();
DosDateTime LastDosMoment();

// A broken-down local time as the MS-DOS date and time words, seconds
// halved. Before 1980 it is 1 January 1980 00:00:00, after 2107 the last
// moment the words can hold, so a found file never has the stamp 0.
DosDateTime PackDosDateTime(const std::tm& local);

}  // namespace velm
