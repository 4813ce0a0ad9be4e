#include "platform/windows/command_tail.h"

namespace velm {

std::wstring_view TailAfterProgramName(std::wstring_view command_line) {
  std::size_t end = 0;
  if (!command_line.empty() && command_line.front() == L'"') {
    const std::size_t closing = command_line.find(L'"', 1);
    end = closing == std::wstring_view::npos ? command_line.size() : closing + 1;
  } else {
    end = command_line.find_first_of(L" \t");
    if (end == std::wstring_view::npos) end = command_line.size();
  }
  command_line.remove_prefix(end);
  const std::size_t first = command_line.find_first_not_of(L" \t");
  return first == std::wstring_view::npos ? std::wstring_view() : command_line.substr(first);
}

}  // namespace velm
