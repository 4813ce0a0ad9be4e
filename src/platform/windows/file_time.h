#pragma once

#include <windows.h>

#include "base/dos_stamp.h"
#include "platform/files.h"

namespace velm {

// A last-write time as the MS-DOS date and time words of local time. Local
// time is taken with the offset in force now, as the system does for every
// file alike, so two files keep their order across a change of summer time.
// Before 1980 it is the first moment the words hold, after 2107 the last.
DosDateTime LocalDosDateTime(const FILETIME& utc);

// The same time to 100 nanoseconds, for deciding between equal stamps.
ModificationTime ModificationTimeOf(const FILETIME& utc);

}  // namespace velm
