/*
 * Splits names by their text alone, without asking the file system.
 */
#include "platform/path_names.h"

namespace velm {

namespace {

#ifdef _WIN32
constexpr std::string_view kSeparators = "/\\:";
#else
// Backslashes are ordinary characters: scripts on POSIX write POSIX paths.
constexpr std::string_view kSeparators = "/";
#endif

}  // namespace

std::string_view LastComponent(std::string_view name) {
  const std::string_view::size_type separator = name.find_last_of(kSeparators);
  return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

bool LastComponentHasDot(std::string_view name) {
  return LastComponent(name).find('.') != std::string_view::npos;
}

// Only a dot in the last component counts. For "a.b/c.d", last is "c.d" and dot is 1, so 7 - 3 + 1
// = 5 characters stay: "a.b/c". A name such as ".x" becomes empty.
std::string CutAtDot(std::string_view name) {
  const std::string_view last = LastComponent(name);
  const std::string_view::size_type dot = last.rfind('.');
  if (dot == std::string_view::npos) return std::string(name);
  return std::string(name.substr(0, name.size() - last.size() + dot));
}

}  // namespace velm
