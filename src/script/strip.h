#pragma once

#include <string>

namespace velm {

// Removes the character at both ends of the text, in place.
void Strip(std::string& text, char character);

}  // namespace velm
