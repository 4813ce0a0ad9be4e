#pragma once

#include <optional>
#include <string>

#include "platform/files.h"

namespace velm {

// The bytes of a file, read whole: for the small files velm keeps for
// itself (its command log, the compile database it wrote); none when it is
// missing or cannot be read.
std::optional<std::string> ReadWholeFile(Files& files, const std::string& name);

}  // namespace velm
