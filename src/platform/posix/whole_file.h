#pragma once

#include <string>

#include "platform/platform.h"
#include "platform/posix/directory_listings.h"

namespace velm {

// The file a name stands for (the letter-case fallback of LocateEntry
// included, through the listings), read whole. Anything but a regular file
// is never opened.
WholeFile ReadFileWhole(const std::string& name, DirectoryListings& listings);

}  // namespace velm
