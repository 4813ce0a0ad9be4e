#pragma once

#include <windows.h>

namespace velm {

// Whether the open file belongs to the user velm runs as: its owner is that
// user, or a group the user is a member of (as Administrators owns what an
// administrator makes). A file system that keeps no owners (FAT) counts as
// the user's. The handle needs READ_CONTROL.
bool OwnedByThisUser(HANDLE file);

}  // namespace velm
