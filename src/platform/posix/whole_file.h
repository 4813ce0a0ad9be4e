#pragma once

#include <string>

#include "platform/platform.h"

namespace velm {

// The file a name stands for (the letter-case fallback of LocateEntry
// included), read whole. Anything but a regular file is never opened.
WholeFile ReadFileWhole(const std::string& name);

}  // namespace velm
