/*
 * Sends output to the two strings and the screen, with plain_mode deciding which of them a call
 * reaches. Text written at the cursor joins plain_output only in plain mode, and progress lines
 * join neither string. WriteBytes treats the screen the same way in both modes.
 */
#include "fake/fake_console.h"

namespace velm {

void FakeConsole::WriteText(std::string_view text) {
  plain_output += text;
  console_output += text;
  if (plain_mode) {
    screen.WritePlain(text);
  } else {
    screen.WriteGlyphs(text);
  }
}

void FakeConsole::WriteBytes(std::string_view bytes) {
  plain_output += bytes;
  console_output += bytes;
  screen.WritePlain(bytes);
}

void FakeConsole::ClearScreen() {
  if (!plain_mode) screen.Clear();
}

void FakeConsole::ScreenWrite(int row, int column, int attribute, std::string_view text) {
  if (!plain_mode) screen.Store(row, column, attribute, text);
}

void FakeConsole::SetCursor(int row, int column) {
  if (!plain_mode) screen.SetCursor(row, column);
}

void FakeConsole::WriteAtCursor(std::string_view text, int attribute) {
  if (plain_mode) {
    WriteText(text);
    return;
  }
  console_output += text;
  screen.WriteAtCursor(text, attribute);
}

void FakeConsole::ShowProgress(std::string_view text) {
  if (plain_mode) return;
  progress_lines.emplace_back(text);
  progress_shown = true;
  screen.ReplaceRow(text);
}

// ShowProgress sets the flag only outside plain mode, so no check of the mode is needed here.
void FakeConsole::EraseProgress() {
  if (!progress_shown) return;
  progress_shown = false;
  screen.ReplaceRow("");
}

int FakeConsole::KeyPoll() {
  if (keys.empty()) return 0;
  const int key = keys.front();
  keys.pop_front();
  return key;
}

}  // namespace velm
