/*
 * Finds where the arguments begin; the result is a view into the caller's text, valid only as long
 * as that is.
 */
#include "platform/windows/command_tail.h"

namespace velm {

std::wstring_view TailAfterProgramName(std::wstring_view commandLine) {
  std::size_t end = 0;
  if (!commandLine.empty() && commandLine.front() == L'"') {
    const std::size_t closing = commandLine.find(L'"', 1);
    // A quote that is never closed makes the whole line the name, leaving an empty tail.
    end = closing == std::wstring_view::npos ? commandLine.size() : closing + 1;
  } else {
    end = commandLine.find_first_of(L" \t");
    if (end == std::wstring_view::npos) end = commandLine.size();
  }
  commandLine.remove_prefix(end);
  const std::size_t first = commandLine.find_first_not_of(L" \t");
  return first == std::wstring_view::npos ? std::wstring_view() : commandLine.substr(first);
}

}  // namespace velm
