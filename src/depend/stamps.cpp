#include "depend/stamps.h"

#include <cstdint>

#include "console/console.h"

namespace velm {

namespace {

// The search result as it is kept: attribute, packed time, packed date and
// size, each little-endian.
std::string PackFindInfo(const FoundEntry& entry) {
  std::string info(9, '\0');
  info[0] = static_cast<char>(entry.attribute);
  info[1] = static_cast<char>(entry.time & 0xFF);
  info[2] = static_cast<char>(entry.time >> 8);
  info[3] = static_cast<char>(entry.date & 0xFF);
  info[4] = static_cast<char>(entry.date >> 8);
  for (int byte = 0; byte < 4; ++byte) {
    info[5 + byte] = static_cast<char>((entry.size >> (8 * byte)) & 0xFF);
  }
  return info;
}

// Characters 2 to 5 of FindInfo read as one little-endian 32-bit value: the
// time is the low word, the date the high word.
FileStamp StampFromFindInfo(const std::string& info) {
  std::uint32_t value = 0;
  for (int byte = 3; byte >= 0; --byte) {
    value = (value << 8) | static_cast<unsigned char>(info[1 + byte]);
  }
  return static_cast<FileStamp>(value);
}

}  // namespace

void StampLookup(MakeState& state) {
  state.LastStamp = 0;
  state.LastFineTime.reset();
  const FoundEntry entry = state.platform.FindEntry(state.WorkText, kStampSearchMask);
  if (entry.found) {
    state.FindInfo = PackFindInfo(entry);
    state.LastFound = true;
    state.LastStamp = StampFromFindInfo(state.FindInfo);
    state.LastFineTime = entry.fine_time;
    return;
  }
  state.LastFound = false;
  if (state.MissingAsOld != 0) {
    // Taken as a file older than everything.
    state.LastFound = true;
  } else if (state.ReportMissing) {
    state.FileMissing = true;
    PrintText(state, "Error:  Cannot find ");
    PrintLine(state, state.WorkText);
  }
}

}  // namespace velm
