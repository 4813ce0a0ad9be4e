#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

namespace velm {

// Writes the bytes to a new file beside path and renames it over path, so
// that a reader finds the old file or the new one whole. Fails, leaving the
// old file and no new one, when a write fails or path names anything but a
// regular file (a directory, a symbolic link or junction, a FIFO).
FileWrite ReplaceFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace velm
