#pragma once

#include <string>
#include <vector>

#include "make/response_file.h"

namespace velm::link {

// The C compiler driver that links: the value of CC split at blanks and
// tabs (so CC="ccache gcc" works), or the fallback when CC is unset or
// empty.
std::vector<std::string> DriverCommand(const char* ccValue, const std::string& fallback);

// The driver's argument vector for a request whose names are final: the
// objects, then the libraries, "-o" and the run file, the map request when
// a map file is named, then the link options as written.
std::vector<std::string> DriverArguments(const LinkRequest& request,
                                         const std::vector<std::string>& driver);

}  // namespace velm::link
