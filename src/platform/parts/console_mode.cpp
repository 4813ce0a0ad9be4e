/*
 * Derives the console's settings from values the caller passes in, reading no environment itself.
 */
#include "platform/parts/console_mode.h"

#include <string>
#include <string_view>

#include "base/ascii.h"

namespace velm {

namespace {

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

// "UTF-8" and "utf8", in any letter case.
bool NamesUtf8(std::string_view locale) {
  std::string folded;
  for (char c : locale) {
    // Without its '-', "en_US.UTF-8" folds to "en_us.utf8", which holds "utf8".
    if (c != '-') folded += LowerAscii(c);
  }
  return folded.find("utf8") != std::string::npos;
}

}  // namespace

bool UsesTerminalMode(bool output_is_terminal, const char* term) {
  // A null term counts as capable.
  return output_is_terminal && !(term != nullptr && std::string_view(term) == "dumb");
}

bool ColoursWanted(const char* no_color) { return !IsSet(no_color); }

bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* value : {lc_all, lc_ctype, lang}) {
    // The first set value settles it, even against UTF-8: "C" before "en_US.UTF-8" gives false.
    if (IsSet(value)) return NamesUtf8(value);
  }
  return false;
}

}  // namespace velm
