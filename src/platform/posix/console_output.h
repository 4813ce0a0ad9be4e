#pragma once

#include <string_view>

#include "platform/posix/stdout_buffer.h"
#include "platform/terminal_sequences.h"

namespace velm {

// The console on standard output. On a terminal the screen operations are
// escape sequences; anywhere else (a pipe, a file, TERM=dumb) there is no
// screen, they write nothing, and text at the cursor is plain output.
class ConsoleOutput {
 public:
  // Looks at standard output and the environment once, at start-up.
  ConsoleOutput();

  void WriteText(std::string_view text);
  void WriteBytes(std::string_view bytes);
  void ClearScreen();
  void ScreenWrite(int row, int column, int attribute, std::string_view text);
  void SetCursor(int row, int column);
  void WriteAtCursor(std::string_view text, int attribute);
  void ShowProgress(std::string_view text);
  void EraseProgress();
  void Flush();

 private:
  StdoutBuffer out_;
  bool terminal_;
  TerminalStyle style_;
  bool progress_shown_ = false;
};

}  // namespace velm
