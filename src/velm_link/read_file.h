#pragma once

#include <string>

namespace velm::link {

// Reads the whole file into `bytes`. On failure gives the reason (the text
// of errno), else an empty text.
std::string ReadWholeFile(const std::string& name, std::string& bytes);

}  // namespace velm::link
