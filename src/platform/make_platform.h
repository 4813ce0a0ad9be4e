#pragma once

#include <memory>
#include <string_view>

#include "platform/platform.h"

namespace velm {

// The platform of the operating system velm was built for; argv[1] on make
// the command tail.
std::unique_ptr<Platform> MakePlatform(int argc, const char* const* argv);

// Writes text to standard output as it stands, with no platform made: what
// the words that print instead of a make (--version, --help) show. No line
// end is translated, as in every other output of velm.
void WriteStandardOutput(std::string_view text);

}  // namespace velm
