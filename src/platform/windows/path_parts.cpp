/*
 * Cuts a path just after its last separator: "C:\a\b.txt" gives "C:\a\", and "b.txt" gives an
 * empty string.
 */
#include "platform/windows/path_parts.h"

namespace velm {

std::wstring DirectoryPart(std::wstring_view path) {
  const std::size_t end = path.find_last_of(L"\\/:");
  return std::wstring(end == std::wstring_view::npos ? std::wstring_view()
                                                     : path.substr(0, end + 1));
}

}  // namespace velm
