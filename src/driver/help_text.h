#pragma once

#include <string_view>

namespace velm {

// What "velm --help" prints: a POSIX text, lines ended by line feeds.
std::string_view HelpText();

}  // namespace velm
