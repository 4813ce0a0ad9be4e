#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "fake/fake_screen.h"
#include "platform/console.h"

namespace velm {

// The console of the unit tests: a screen of cells, the bytes written, and
// a queue of keys.
class FakeConsole final : public Console {
 public:
  explicit FakeConsole(int screen_rows = 25) : screen(screen_rows) {}

  void WriteText(std::string_view text) override;
  void WriteBytes(std::string_view bytes) override;
  void ClearScreen() override;
  void ScreenWrite(int row, int column, int attribute, std::string_view text) override;
  void SetCursor(int row, int column) override;
  void WriteAtCursor(std::string_view text, int attribute) override;
  void ShowProgress(std::string_view text) override;
  void EraseProgress() override;
  int KeyPoll() override;

  // Without plain_mode the screen operations act on the screen; with it the
  // console is not a terminal: ClearScreen, ScreenWrite, SetCursor and the
  // progress line do nothing and WriteAtCursor is plain output.
  FakeScreen screen;
  bool plain_mode = false;
  // Every byte of plain output: standard output, byte for byte.
  std::string plain_output;
  // Plain output and WriteAtCursor text in the order written: what a console
  // without a screen would show.
  std::string console_output;
  std::deque<int> keys;
  // Every progress line shown, in order, and whether one stands now.
  std::vector<std::string> progress_lines;
  bool progress_shown = false;
};

}  // namespace velm
