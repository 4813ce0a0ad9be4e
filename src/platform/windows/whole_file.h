#pragma once

#include <string>

#include "platform/platform.h"

namespace velm {

// The file a name stands for (found as LocateEntry finds it), read whole.
// Anything but a regular file is never opened; the error is a Windows error
// code.
WholeFile ReadFileWhole(const std::string& name);

}  // namespace velm
