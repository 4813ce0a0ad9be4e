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

// Three modules without objects, so every one is out of date, and no
// executable, so a link is due; ./fakecc.sh compiles and ./fakelink.sh
// links.
inline constexpr char kThreeModuleScript[] =
    "'begin make\n"
    "'  ./fakecc.sh\n"
    "'  ./fakelink.sh\n"
    "'  begin BAS\n"
    "'    MAIN\n"
    "'    UTIL\n"
    "'    MORE\n"
    "'end make\n";

// A linker that logs its arguments to linked.log.
inline constexpr char kFakeLinker[] =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$*\" > linked.log\n";

}  // namespace velm::terminal_tests
