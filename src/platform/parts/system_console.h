#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace velm {

// The console of a real run: standard output and the keyboard on standard
// input. Where standard output is a screen (a terminal that understands
// escape sequences, a Windows console) the screen operations draw on it;
// anywhere else (a pipe, a file, TERM=dumb) there is no screen: they write
// nothing, and text at the cursor is plain output.
class SystemConsole final : public Console {
 public:
  // Looks at standard output and the environment once, at start-up.
  SystemConsole();
  ~SystemConsole() override;
  SystemConsole(const SystemConsole&) = delete;
  SystemConsole& operator=(const SystemConsole&) = delete;

  void WriteText(std::string_view text) override;
  void WriteBytes(std::string_view bytes) override;
  void ClearScreen() override;
  void ScreenWrite(int row, int column, int attribute, std::string_view text) override;
  void SetCursor(int row, int column) override;
  void WriteAtCursor(std::string_view text, int attribute) override;
  void ShowProgress(std::string_view text) override;
  void EraseProgress() override;
  int KeyPoll() override;

  // Writes what is held back: what velm wrote shows before a command's
  // output, and while velm waits.
  void Flush();
  // Gives the keyboard back as the user left it (POSIX: the terminal's
  // modes; Windows: the console's input mode), which the run had changed
  // so that typed keys are not echoed: at every end of the run.
  void LeaveKeyboard();
  // Why standard output could not be written, the first time it could not;
  // none when every write went.
  const std::optional<std::string>& OutputFailure() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velm
