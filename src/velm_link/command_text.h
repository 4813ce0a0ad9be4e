#pragma once

#include <string>
#include <vector>

#include "platform/programs.h"

namespace velm::link {

// A command as the system's shell takes it back into these arguments, for a
// user to read or to run again, its words separated by one blank.
// kPosix: POSIX sh quoting; a word of nothing but letters, digits and
// "%+,-./:=@_" stands as it is ("=" only after the first word, where it
// would make an assignment), every other in single quotes, a single quote in
// it written '\''. kWindows: as cmd.exe and the C runtime's parser
// (CommandLineToArgvW) take it; a word that is empty or holds a blank, a
// tab, a double quote or one of "&|<>^()" stands in double quotes, a double
// quote in it written \", and backslashes doubled where a quote follows.
std::string CommandText(const std::vector<std::string>& argv, SystemFamily family);

}  // namespace velm::link
