#pragma once

#include <string>

#include "platform/files.h"

namespace velm {

// The file a name stands for (found as LocateEntry finds it), read in
// pieces to the size it had when it was opened. Anything but a regular file
// is never opened; the error is a Windows error code.
FileRead ReadFileInPieces(const std::string& name, const FilePieces& take);

}  // namespace velm
