#pragma once

#include <windows.h>

#include <string>

namespace velm {

// The system's description of an error code, without its closing full stop
// and line end.
std::string SystemErrorText(DWORD error);

// Whether a search that failed with this code found no entry (no such file
// or path, an invalid name, no access), as opposed to not being able to tell
// (out of handles or memory, a device error).
bool MeansMissing(DWORD error);

}  // namespace velm
