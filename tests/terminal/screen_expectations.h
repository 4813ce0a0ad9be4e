#pragma once

#include <string>
#include <string_view>

#include "terminal_screen.h"

namespace velm::terminal_tests {

// Palette indices of the colours velm's attributes stand for.
inline constexpr int kBlack = 0;
inline constexpr int kLightGrey = 7;
inline constexpr int kBrightWhite = 15;

inline constexpr std::string_view kBannerRow =
    " Version 1.24                     Tallowforge                      "
    "Apr 12, 1992 ";

// How a run of cells is to look: the text's colours and boldness.
struct CellLook {
  int foreground;
  int background;
  bool bold;
};
inline constexpr CellLook kPlainLook{kDefaultColour, kDefaultColour, false};

// The text with blanks up to the full width of an 80-column row.
std::string Padded(std::string_view text);

// Row 4 of the banner screen: 80 box-drawing horizontal lines (U+2500).
std::string RuleRow();

// The cells from first to last column of the row that do not look like
// `look`, one line each; empty when every cell matches.
std::string CellsUnlike(const TerminalScreen& screen, int row, int first, int last, CellLook look);

// The first row (from 1) whose text begins with the prefix; 0 when none.
int FindRowStarting(const TerminalScreen& screen, std::string_view prefix);

// The number of rows whose text begins with the prefix.
int CountRowsStarting(const TerminalScreen& screen, std::string_view prefix);

}  // namespace velm::terminal_tests
