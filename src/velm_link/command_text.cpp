/*
 * Writes a command as one line of text: each word goes through the writer for the chosen shell
 * family, which appends it to the shared text either bare or quoted.
 */
#include "velm_link/command_text.h"

#include <string_view>

namespace velm::link {

namespace {

// Spelled out as ranges so that the locale has no say; a byte outside ASCII fails all three and
// gets its word quoted.
bool IsAsciiAlphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool StandsBareForSh(const std::string& word, bool first) {
  if (word.empty()) return false;
  constexpr std::string_view kPlain = "%+,-./:=@_";
  for (const char c : word) {
    if (IsAsciiAlphanumeric(c)) continue;
    if (kPlain.find(c) == std::string_view::npos || (first && c == '=')) return false;
  }
  return true;
}

void AppendShWord(std::string& text, const std::string& word, bool first) {
  if (StandsBareForSh(word, first)) {
    text += word;
    return;
  }
  text += '\'';
  for (const char c : word) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so this ends the quoted run, adds an escaped
      // quote and opens a new run: it's becomes 'it'\''s'.
      text += "'\\''";
    } else {
      text += c;
    }
  }
  text += '\'';
}

void AppendWindowsWord(std::string& text, const std::string& word) {
  if (!word.empty() && word.find_first_of(" \t\"&|<>^()") == std::string::npos) {
    text += word;
    return;
  }
  text += '"';
  // Length of the backslash run not yet written, held back until the next character decides. One
  // backslash before a quote comes out as 1 * 2 + 1 = 3.
  std::size_t backslashes = 0;
  for (const char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes stand for themselves unless a quote follows them.
    text.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    text += c;
  }
  // The closing quote follows: the backslashes before it are doubled.
  text.append(backslashes * 2, '\\');
  text += '"';
}

}  // namespace

std::string CommandText(const std::vector<std::string>& argv, SystemFamily family) {
  std::string text;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    if (i > 0) text += ' ';
    if (family == SystemFamily::kPosix) {
      AppendShWord(text, argv[i], i == 0);
    } else {
      AppendWindowsWord(text, argv[i]);
    }
  }
  return text;
}

}  // namespace velm::link
