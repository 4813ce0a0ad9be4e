#pragma once

#include "driver/make_state.h"

namespace velm {

// Hidden, system and directory entries are found as well as ordinary files;
// volume labels are not.
inline constexpr int kStampSearchMask = kAttrHidden | kAttrSystem | kAttrDirectory;

// Looks up the file named in WorkText: LastStamp, LastFineTime, LastFound,
// FindInfo, and the missing-file report.
void StampLookup(MakeState& state);

}  // namespace velm
