#pragma once

// The file times of the tables shared with the end-to-end suite, as the
// real platform gives them a file: the stamp of that local time and the
// full time to the nanosecond, which decides between equal stamps.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>

#include "base/dos_stamp.h"
#include "fake/fake_files.h"

namespace velm {

// "HH:MM" or "HH:MM:SS" on the day the unit tests play on (1992-04-12), or
// a whole "YYYY-MM-DD HH:MM:SS".
inline void SetTime(FakeFile& file, const std::string& time) {
  int year = 1992, month = 4, day = 12, hour = 0, minute = 0, second = 0;
  const bool whole = time.find('-') != std::string::npos;
  if (whole ? std::sscanf(time.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute,
                          &second) != 6
            : std::sscanf(time.c_str(), "%d:%d:%d", &hour, &minute, &second) < 2) {
    throw std::invalid_argument("not a time: " + time);
  }
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  const DosDateTime packed = PackDosDateTime(local);
  file.stamp = static_cast<FileStamp>(static_cast<std::uint32_t>(packed.date) << 16 | packed.time);
  using namespace std::chrono;
  const auto moment = sys_days{year_month_day{std::chrono::year{year},
                                              std::chrono::month{static_cast<unsigned>(month)},
                                              std::chrono::day{static_cast<unsigned>(day)}}} +
                      hours{hour} + minutes{minute} + seconds{second};
  file.fine_time = duration_cast<nanoseconds>(moment.time_since_epoch()).count();
}

}  // namespace velm
