#pragma once

#include <windows.h>

#include <string>

namespace velm {

// The path the system reaches the handle's file by, with every link
// resolved ("\\?\C:\..."); empty when it cannot be asked.
std::wstring FinalPath(HANDLE handle);

// Whether the open file is reached by its own name in its own directory,
// not through a link. A symbolic link that the file system shows as an
// ordinary file (as Wine shows one of Linux) gives itself away here: the
// file's final path is the link's target.
bool ReachedByItsOwnName(HANDLE file, const std::wstring& path);

}  // namespace velm
