#pragma once

#include <string>
#include <string_view>

namespace velm {

// The screen velm draws on is 80 columns wide, whatever the terminal's width.
inline constexpr int kScreenColumns = 80;

struct TerminalStyle {
  bool colour = true;  // false when NO_COLOR is set
  bool utf8 = true;    // the locale's character set is UTF-8
};

struct ScreenSize {
  int rows = 25;
  // Columns of the 80-column screen the terminal can show: fewer than 80
  // only on a narrower terminal.
  int visibleColumns = kScreenColumns;
};

// Clears the terminal in its default colours and homes the cursor.
std::string ClearScreenSequence();

// Moves the cursor to a 1-based row and column of the 80-column screen; a
// column beyond 80 continues on the rows below, as the cells do.
std::string CursorPositionSequence(int row, int column);

// Stores the text into the cells from row and column on, in reading order
// of the 80-column screen, each row piece positioned explicitly (the
// terminal may be wider). Cells outside the screen are dropped, so nothing
// scrolls. The cursor and the attributes are saved and restored around it.
// Empty when no cell of the text is on the screen.
std::string ScreenWriteSequence(int row, int column, int attribute,
                                std::string_view text, ScreenSize size,
                                TerminalStyle style);

// The bytes unchanged at the cursor in the attribute, then the attributes
// reset; the terminal leaves the cursor right behind them.
std::string AttributedTextSequence(std::string_view text, int attribute,
                                   bool colour);

}  // namespace velm
