#pragma once

#include <string_view>

namespace velm {

// The screen, plain output and the keyboard. Plain output goes to standard
// output; the screen operations act on the cells of an 80-column screen
// (rows and columns from 1) and do nothing when there is no screen, that is
// when standard output is not a terminal.
class Console {
 public:
  virtual ~Console() = default;

  // A text of velm's own: a message, a name, a command. On a screen its
  // control bytes (0 to 31 and 127) show as their code page 437 glyphs, so
  // that no name can move the cursor or send the terminal a sequence;
  // without a screen the bytes go out as they are.
  virtual void WriteText(std::string_view text) = 0;
  // Bytes that go out as they are everywhere: the line ends and the bell
  // velm writes itself, and what a command wrote.
  virtual void WriteBytes(std::string_view bytes) = 0;

  virtual void ClearScreen() = 0;
  // The text into the cells from row and column on, in reading order, in
  // the attribute; the cursor stays. Cells beyond the screen are dropped.
  virtual void ScreenWrite(int row, int column, int attribute, std::string_view text) = 0;
  virtual void SetCursor(int row, int column) = 0;
  // The text at the cursor in the attribute, the cursor right behind it;
  // without a screen it is WriteText.
  virtual void WriteAtCursor(std::string_view text, int attribute) = 0;

  // One line at the cursor's row that stands in for what is coming (the
  // progress of compiles that run beside each other): from column 1 in
  // attribute 7, cut to the row, its last column left empty, the cursor
  // back at column 1. Drawing it again replaces it. Nothing without a
  // screen.
  virtual void ShowProgress(std::string_view text) = 0;
  // Empties the row the progress line stands on and leaves the cursor at
  // its start; nothing when no progress line is shown.
  virtual void EraseProgress() = 0;

  // 0 when no key waits; 27 for Escape; a negative value for a cursor or
  // function key; otherwise the character code. Never waits.
  virtual int KeyPoll() = 0;
};

}  // namespace velm
