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

// A text of velm's own as the terminal is to get it: each control byte (0
// to 31 and 127) as its code page 437 glyph, so that no name moves the
// cursor or sends a sequence; every other byte as it is.
std::string ShownText(std::string_view text, bool utf8);

// The progress line on the cursor's row: from column 1 in the terminal's
// own colours, control bytes shown as glyphs, cut so that the row's last
// column stays empty (a UTF-8 character counts as one column), the rest of
// the row cleared, the cursor back at column 1.
std::string ProgressLineSequence(std::string_view text, ScreenSize size, TerminalStyle style);

// Clears the cursor's row and leaves the cursor at its start.
std::string EraseLineSequence();

}  // namespace velm
