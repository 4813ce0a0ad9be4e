/*
 * Runs a program's output through libvterm and reads back the resulting screen. Feed advances the
 * emulator; Cell, RowText and the cursor methods report its state at that moment, so they belong
 * after the output of interest. RowText is built from Cell, which turns libvterm's code points and
 * colours into UTF-8 and plain integers.
 */
#include "terminal_screen.h"

#include <cstdint>

namespace velm::terminal_tests {

namespace {

// U+2500, for example, takes the three-byte branch and becomes E2 94 80.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

int ColourValue(const VTermColor& colour, bool foreground) {
  // The default is tested first because libvterm marks it by a flag beside the indexed or RGB
  // form, so the later tests alone would miss it.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return kDefaultColour;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return kDirectColour;
}

}  // namespace

TerminalScreen::TerminalScreen(int rows, int columns)
    : terminal_(vterm_new(rows, columns)), columns_(columns) {
  vterm_set_utf8(terminal_, 1);
  screen_ = vterm_obtain_screen(terminal_);
  // libvterm needs a reset before a new screen is used; the 1 asks for a hard one.
  vterm_screen_reset(screen_, 1);
}

// Freeing the terminal also frees screen_, which belongs to it.
TerminalScreen::~TerminalScreen() { vterm_free(terminal_); }

// The parser keeps its state between calls, so an escape sequence may be split across two.
void TerminalScreen::Feed(std::string_view bytes) {
  vterm_input_write(terminal_, bytes.data(), bytes.size());
}

CellView TerminalScreen::Cell(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  CellView view;
  // The second cell of a double-width character holds (uint32_t)-1 and
  // adds nothing to the text.
  if (cell.chars[0] == 0) {
    view.text = " ";
  } else if (cell.chars[0] != static_cast<std::uint32_t>(-1)) {
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      AppendUtf8(view.text, cell.chars[i]);
    }
  }
  view.bold = cell.attrs.bold != 0;
  view.reverse = cell.attrs.reverse != 0;
  view.foreground = ColourValue(cell.fg, true);
  view.background = ColourValue(cell.bg, false);
  return view;
}

std::string TerminalScreen::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) text += Cell(row, column).text;
  return text;
}

int TerminalScreen::CursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
  return position.row + 1;
}

int TerminalScreen::CursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
  return position.col + 1;
}

}  // namespace velm::terminal_tests
