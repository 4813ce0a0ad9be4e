#pragma once

#include <string_view>

namespace velm::terminal_tests {

// A make script with nothing to compile or link: the run goes straight to
// the completion report.
inline constexpr std::string_view kNothingToDoScript =
    "'begin make\n"
    "'\n"
    "'\n"
    "'begin bas\n"
    "'end make\n";

}  // namespace velm::terminal_tests
