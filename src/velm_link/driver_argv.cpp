#include "velm_link/driver_argv.h"

#include <string_view>

namespace velm::link {
namespace {

// A name that begins with "-" would be taken for an option, and one that
// begins with "@" for a response file to read arguments from.
std::string AsFileArgument(const std::string& name) {
  return name.front() == '-' || name.front() == '@' ? "./" + name : name;
}

}  // namespace

std::vector<std::string> CommandWords(std::string_view value) {
  std::vector<std::string> words;
  constexpr std::string_view kSeparators = " \t";
  std::size_t pos = value.find_first_not_of(kSeparators);
  while (pos != std::string_view::npos) {
    const std::size_t end = value.find_first_of(kSeparators, pos);
    words.emplace_back(value.substr(pos, end - pos));
    pos = value.find_first_not_of(kSeparators, end);
  }
  return words;
}

std::vector<std::string> DriverCommand(const char* cc_value, const std::string& fallback) {
  std::vector<std::string> words = CommandWords(cc_value != nullptr ? cc_value : "");
  if (words.empty()) words.push_back(fallback);
  return words;
}

std::vector<std::string> DriverArguments(const LinkRequest& request,
                                         const std::vector<std::string>& driver) {
  std::vector<std::string> argv = driver;
  for (const std::string& object : request.objects) {
    argv.push_back(AsFileArgument(object));
  }
  for (const std::string& library : request.libraries) {
    argv.push_back(AsFileArgument(library));
  }
  argv.push_back("-o");
  argv.push_back(AsFileArgument(request.run_file));
  if (!request.map_file.empty()) {
    // -Wl, splits its argument at commas; -Xlinker hands it over whole.
    if (request.map_file.find(',') == std::string::npos) {
      argv.push_back("-Wl,-Map=" + request.map_file);
    } else {
      argv.push_back("-Xlinker");
      argv.push_back("-Map=" + request.map_file);
    }
  }
  argv.insert(argv.end(), request.link_options.begin(), request.link_options.end());
  return argv;
}

}  // namespace velm::link
