/*
 * Converts text between UTF-8 and UTF-16 in two passes: the first call, given no buffer, only
 * counts the units needed, and the second fills a string of that size. Empty or oversized text
 * gives an empty result.
 */
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <limits>

namespace velm {

namespace {

// The conversion functions count in int.
bool FitsInt(std::size_t size) {
  // One UTF-16 unit becomes at most three UTF-8 bytes, so a third of the int range keeps the
  // output count in range too.
  return size <= static_cast<std::size_t>(std::numeric_limits<int>::max() / 3);
}

}  // namespace

std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty() || !FitsInt(text.size())) return {};
  const int size = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), needed);
  return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
  if (text.empty() || !FitsInt(text.size())) return {};
  const int size = static_cast<int>(text.size());
  const int needed =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), needed, nullptr, nullptr);
  return bytes;
}

}  // namespace velm
