#pragma once

#include "platform/platform.h"

namespace velm {

// One whole run of velm on the platform; it ends through Platform::Exit.
[[noreturn]] void RunMake(Platform& platform);

}  // namespace velm
