/*
 * Trims a string in place, cutting the tail first because cutting the head would shift the index
 * last.
 */
#include "script/strip.h"

namespace velm {

void Strip(std::string& text, char character) {
  const std::string::size_type first = text.find_first_not_of(character);
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  const std::string::size_type last = text.find_last_not_of(character);
  text.erase(last + 1);
  text.erase(0, first);
}

}  // namespace velm
