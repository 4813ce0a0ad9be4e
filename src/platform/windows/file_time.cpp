#include "platform/windows/file_time.h"

#include <ctime>

namespace velm {

DosDateTime LocalDosDateTime(const FILETIME& utc) {
  FILETIME local{};
  SYSTEMTIME fields{};
  // Only a time past the year 30827 fails to convert.
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &fields)) {
    return LastDosMoment();
  }
  std::tm broken{};
  // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
  broken.tm_year = fields.wYear - 1900;
  broken.tm_mon = fields.wMonth - 1;
  broken.tm_mday = fields.wDay;
  broken.tm_hour = fields.wHour;
  broken.tm_min = fields.wMinute;
  broken.tm_sec = fields.wSecond;
  return PackDosDateTime(broken);
}

ModificationTime ModificationTimeOf(const FILETIME& utc) {
  return static_cast<ModificationTime>(static_cast<std::uint64_t>(utc.dwHighDateTime) << 32 |
                                       utc.dwLowDateTime);
}

}  // namespace velm
