#pragma once

#include <string>
#include <string_view>

#include "base/screen_cells.h"

namespace velm {

struct TerminalStyle {
  bool colour = true;  // false when NO_COLOR is set
  bool utf8 = true;    // the locale's character set is UTF-8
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
std::string ScreenWriteSequence(int row, int column, int attribute, std::string_view text,
                                ScreenSize size, TerminalStyle style);

// The bytes unchanged at the cursor in the attribute, then the attributes
// reset; the terminal leaves the cursor right behind them.
std::string AttributedTextSequence(std::string_view text, int attribute, bool colour);

// The progress line on the cursor's row: from column 1 in the terminal's
// own colours, control bytes shown as glyphs, cut so that the last column
// of the terminal's row stays empty (a UTF-8 character counts as one
// column), however wide the terminal is beyond the 80-column screen, the
// rest of the row cleared, the cursor back at column 1.
std::string ProgressLineSequence(std::string_view text, int window_columns, TerminalStyle style);

// Clears the cursor's row and leaves the cursor at its start.
std::string EraseLineSequence();

}  // namespace velm
