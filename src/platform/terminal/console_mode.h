#pragma once

namespace velm {

// The screen is drawn only on a terminal that understands escape sequences.
bool UsesTerminalMode(bool outputIsTerminal, const char* term);

// NO_COLOR set to anything but the empty text turns colours off.
bool ColoursWanted(const char* noColor);

// Whether the character set of the locale is UTF-8, from the locale
// variables in the order they take effect: the first non-empty of LC_ALL,
// LC_CTYPE and LANG decides.
bool LocaleIsUtf8(const char* lcAll, const char* lcCtype, const char* lang);

}  // namespace velm
