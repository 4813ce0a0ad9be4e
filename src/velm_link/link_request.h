#pragma once

#include <string_view>

#include "make/response_file.h"

namespace velm::link {

// The response file as velm-link takes it: parsed, and every link option
// one that a C compiler driver understands, that is beginning with "-"
// (the options of a period linker, "/NOE", mean nothing to it).
ParsedResponse ReadLinkRequest(std::string_view bytes);

}  // namespace velm::link
