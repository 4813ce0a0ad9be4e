#pragma once

#include <optional>
#include <string>

#include "platform/files.h"

namespace velm::link {

// The existing entry a name stands for, found as velm finds it: when the
// name as written finds nothing, each path component is matched against its
// directory without regard to ASCII letter case (an exact match wins, then
// the first case-insensitive match in byte order, with no backtracking when
// that one leads nowhere). A dangling symbolic link counts as missing.
std::optional<std::string> FindExisting(Files& files, const std::string& name);

// The name to write a file under: the existing entry when there is one, else
// the name with its directory part looked up as above and its last
// component as written.
std::string OutputName(Files& files, const std::string& name);

}  // namespace velm::link
