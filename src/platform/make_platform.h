#pragma once

#include <memory>

#include "platform/platform.h"

namespace velm {

// The platform of the operating system velm was built for; argv[1] on make
// the command tail.
std::unique_ptr<Platform> MakePlatform(int argc, const char* const* argv);

}  // namespace velm
