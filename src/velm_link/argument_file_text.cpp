#include "velm_link/argument_file_text.h"

#include <string_view>

namespace velm::link {

namespace {

// White space as the readers take it, then what quotes or escapes.
constexpr std::string_view kNeedsQuotes = " \t\n\v\f\r'\"\\";

void AppendArgument(std::string& text, const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(kNeedsQuotes) == std::string::npos) {
    text += argument;
    return;
  }
  text += '"';
  for (const char c : argument) {
    if (c == '\\' || c == '"') text += '\\';
    text += c;
  }
  text += '"';
}

}  // namespace

std::string ArgumentFileText(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    AppendArgument(text, argument);
    text += '\n';
  }
  return text;
}

}  // namespace velm::link
