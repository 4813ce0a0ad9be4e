#include "make/response_file.h"

namespace velm {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// A list the linker takes one line an entry, continued by "+".
void AppendList(std::string& text, const std::vector<std::string>& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    text += entries[i];
    if (i + 1 < entries.size()) text += '+';
    text += kLineEnd;
  }
}

}  // namespace

std::string ResponseFileText(const ResponseFile& response) {
  std::string text;
  AppendList(text, response.objects);
  text += response.run_file + " " + response.link_options;
  text += kLineEnd;
  text += response.map_file;
  // Without libraries the semicolon ends the linker's input.
  if (response.libraries.empty()) text += ';';
  text += kLineEnd;
  AppendList(text, response.libraries);
  return text;
}

}  // namespace velm
