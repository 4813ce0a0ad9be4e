#pragma once

#include <vterm.h>

#include <string>
#include <string_view>

namespace velm::terminal_tests {

// Colour values of a cell as the tests compare them: a palette index 0-255,
// or one of these.
inline constexpr int kDefaultColour = -1;  // the terminal's own colour
inline constexpr int kDirectColour = -2;   // an RGB colour set directly

struct CellView {
  // The character in UTF-8; a blank for an empty cell, nothing for the
  // right half of a double-width character.
  std::string text;
  bool bold = false;
  bool reverse = false;
  int foreground = kDefaultColour;
  int background = kDefaultColour;
};

// A terminal emulator (libvterm) of rows x columns in UTF-8 that is fed the
// bytes a program wrote and then answers what the screen shows. Rows and
// columns count from 1.
class TerminalScreen {
 public:
  TerminalScreen(int rows, int columns);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void Feed(std::string_view bytes);

  // The characters of every column of the row in UTF-8, empty cells as
  // blanks.
  std::string RowText(int row) const;
  CellView Cell(int row, int column) const;
  int CursorRow() const;
  int CursorColumn() const;

 private:
  VTerm* terminal_;
  VTermScreen* screen_;
  int columns_;
};

}  // namespace velm::terminal_tests
