#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "make/response_file.h"

namespace velm::link {

// The words of a variable that names a command, as CC does: its value split
// at blanks and tabs, without any quoting (so CC="ccache gcc" works).
std::vector<std::string> CommandWords(std::string_view value);

// The C compiler driver that links: the words of CC, or the fallback when
// CC is unset or names no word.
std::vector<std::string> DriverCommand(const char* cc_value, const std::string& fallback);

// The driver's argument vector for a request whose names are final: the
// objects, then the libraries, "-o" and the run file, the map request when
// a map file is named, then the link options as written. A name that the
// driver would take for an option or a response file ("-x.o", "@x.o") is
// handed over as "./" and the name.
std::vector<std::string> DriverArguments(const LinkRequest& request,
                                         const std::vector<std::string>& driver);

}  // namespace velm::link
