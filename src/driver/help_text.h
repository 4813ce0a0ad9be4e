#pragma once

#include <string_view>

namespace velm {

// What "velm --help" prints, lines ended by line feeds; on Windows it names
// the manuals' text files where it names the manual pages elsewhere.
std::string_view HelpText();

}  // namespace velm
