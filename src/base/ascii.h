#pragma once

#include <string>
#include <string_view>

namespace velm {

// Letter case, as velm treats it everywhere: only the 26 letters a to z and
// A to Z have a case; every other byte, those above 127 included, is its
// own. Names on disk, keywords of the script and targets of a depfile are
// all compared this way.
constexpr char UpperAscii(char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
}

constexpr char LowerAscii(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

constexpr bool IsAsciiLetter(char byte) { return UpperAscii(byte) != LowerAscii(byte); }

inline std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& byte : upper) byte = UpperAscii(byte);
  return upper;
}

constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::string_view::size_type i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

// The text without the given bytes at either end; empty when it holds
// nothing else.
constexpr std::string_view Trimmed(std::string_view text, std::string_view bytes) {
  const std::string_view::size_type first = text.find_first_not_of(bytes);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(bytes) - first + 1);
}

constexpr std::string_view TrimmedFront(std::string_view text, std::string_view bytes) {
  const std::string_view::size_type first = text.find_first_not_of(bytes);
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

}  // namespace velm
