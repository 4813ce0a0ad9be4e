#include "base/path_names.h"

namespace velm {

namespace {

constexpr bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\' || c == ':';
#else
  // Backslashes are ordinary characters: scripts on POSIX write POSIX paths.
  return c == '/';
#endif
}

}  // namespace

std::string_view LastComponent(std::string_view name) {
  // Searched by hand: find_last_of calls memchr for every byte, and every
  // module's names pass through here several times a run.
  std::string_view::size_type start = name.size();
  while (start > 0 && !IsSeparator(name[start - 1])) --start;
  return name.substr(start);
}

bool LastComponentHasDot(std::string_view name) {
  return LastComponent(name).find('.') != std::string_view::npos;
}

std::string_view WithoutExtension(std::string_view name) {
  const std::string_view last = LastComponent(name);
  const std::string_view::size_type dot = last.rfind('.');
  if (dot == std::string_view::npos) return name;
  return name.substr(0, name.size() - last.size() + dot);
}

std::string CutAtDot(std::string_view name) { return std::string(WithoutExtension(name)); }

}  // namespace velm
