#pragma once

namespace velm {

// The screen is drawn only on a terminal that understands escape sequences.
bool UsesTerminalMode(bool output_is_terminal, const char* term);

// NO_COLOR set to anything but the empty text turns colours off.
bool ColoursWanted(const char* no_color);

// Whether the character set of the locale is UTF-8, from the locale
// variables in the order they take effect: the first non-empty of LC_ALL,
// LC_CTYPE and LANG decides.
bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang);

}  // namespace velm
