#pragma once

#include <string>

#include "platform/files.h"
#include "platform/posix/directory_listings.h"

namespace velm {

// The file a name stands for (the letter-case fallback of LocateEntry
// included, through the listings), read in pieces to the size it had when
// it was opened. Anything but a regular file is never opened.
FileRead ReadFileInPieces(const std::string& name, DirectoryListings& listings,
                          const FilePieces& take);

}  // namespace velm
