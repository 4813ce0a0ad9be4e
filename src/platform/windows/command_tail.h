#pragma once

#include <string_view>

namespace velm {

// The command line without the program name and the blanks after it, as
// written: the program name is what the C runtime takes for argv[0] (up to
// the closing quote when it begins with one, else up to the first blank or
// tab).
std::wstring_view TailAfterProgramName(std::wstring_view command_line);

}  // namespace velm
