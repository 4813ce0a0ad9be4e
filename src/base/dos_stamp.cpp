/*
 * Packs a calendar time into two 16-bit words by shifts, settling years outside the seven-bit
 * field first.
 */
#include "base/dos_stamp.h"

#include <algorithm>

namespace velm {

namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = kFirstYear + 127;

}  // namespace

DosDateTime FirstDosMoment() { return {(0 << 9) | (1 << 5) | 1, 0}; }

DosDateTime LastDosMoment() { return {(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29}; }

DosDateTime PackDosDateTime(const std::tm& local) {
  const int year = local.tm_year + 1900;
  if (year < kFirstYear) return FirstDosMoment();
  // Packed as it is, 2108 would give 128 << 9 = 65536, which the 16-bit cast cuts to year 0, 1980.
  if (year > kLastYear) return LastDosMoment();
  // A leap second (60) stays within the seconds field.
  const int half_seconds = std::min(local.tm_sec, 59) / 2;
  DosDateTime packed;
  // tm_mon counts from 0, the packed month from 1: 12 April 1992 gives 12 << 9 | 4 << 5 | 12 =
  // 6284.
  packed.date = static_cast<std::uint16_t>((year - kFirstYear) << 9 | (local.tm_mon + 1) << 5 |
                                           local.tm_mday);
  packed.time = static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | half_seconds);
  return packed;
}

}  // namespace velm
