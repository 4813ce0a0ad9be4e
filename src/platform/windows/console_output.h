#pragma once

#include <windows.h>

#include <string_view>

#include "platform/windows/stdout_buffer.h"

namespace velm {

// The console on standard output. When it is a console, the screen is its
// window: the screen operations write the console's own cells and move its
// cursor, and text at the cursor gets its attribute from the console. Anywhere
// else (a pipe, a file) there is no screen: they write nothing, and text at
// the cursor is plain output.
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
  // The console's state now, once the text before is written; false when
  // there is no console.
  bool ScreenInfo(CONSOLE_SCREEN_BUFFER_INFO& info);
  // The cursor's row from column 1 on: the text, then blanks, in the
  // console's own colours; the cursor at the row's start.
  void ReplaceCursorRow(std::string_view text);

  HANDLE handle_;
  bool console_;
  bool colour_;
  WORD own_;  // the console's colours when velm started
  StdoutBuffer out_;
  bool progress_shown_ = false;
};

}  // namespace velm
