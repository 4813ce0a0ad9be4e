#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

namespace velm {

// Writes the bytes to a new file beside path (beside the file a followed
// link leads to) and renames it over that one, so that a reader finds the
// old file or the new one whole; the new one keeps the old one's permission
// bits. The new file has no name until it is whole where the system allows
// (POSIX: O_TMPFILE), else the temporaries of ended runs are removed first.
// Fails, leaving the old file and no new one, when a write fails or path
// names anything but a regular file (a directory, a refused symbolic link or
// junction, a FIFO).
FileWrite ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                                Files::LinkAtName link);

}  // namespace velm
