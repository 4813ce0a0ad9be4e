#include "platform/parts/system_console.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/parts/console_mode.h"
#include "platform/parts/keyboard_modes.h"
#include "platform/parts/stdout_buffer.h"
#include "platform/posix/key_poll.h"
#include "platform/posix/system_calls.h"
#include "platform/terminal/cp437_glyphs.h"
#include "platform/terminal/terminal_sequences.h"

namespace velm {

namespace {

// Asked at each write, so a resized window is followed; without an answer
// the screen keeps its 25 rows.
ScreenSize QueryScreenSize(int fd) {
  ScreenSize size;
  winsize window{};
  if (system_calls.ioctl(fd, TIOCGWINSZ, &window) == 0) {
    if (window.ws_row > 0) size.rows = window.ws_row;
    if (window.ws_col > 0) {
      size.visible_columns = std::min<int>(window.ws_col, kScreenColumns);
    }
  }
  return size;
}

// The terminal's full width, for a line across the whole row; 80 without
// an answer.
int QueryWindowColumns(int fd) {
  winsize window{};
  if (system_calls.ioctl(fd, TIOCGWINSZ, &window) == 0 && window.ws_col > 0) return window.ws_col;
  return kScreenColumns;
}

// Whether standard input is a terminal, asked at the first key poll.
enum class Keyboard { kUnknown, kTerminal, kNone };

void Survive(int) {}

// A failed write of plain output must not stop the run: a SIGPIPE that
// reaches velm (the reader of its output went away, as in `velm main | head`)
// is caught and does nothing, so the write fails and is dropped, as a write
// to a full disk is. A caught signal has its default action again in a
// program velm starts, so the commands get SIGPIPE as velm was given it; a
// velm started with SIGPIPE ignored leaves it ignored.
void SurviveBrokenPipes() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction survive {};
  survive.sa_handler = Survive;
  survive.sa_flags = SA_RESTART;
  sigemptyset(&survive.sa_mask);
  sigaction(SIGPIPE, &survive, nullptr);
}

}  // namespace

struct SystemConsole::State {
  StdoutBuffer out;
  bool terminal = UsesTerminalMode(system_calls.isatty(STDOUT_FILENO) == 1, std::getenv("TERM"));
  TerminalStyle style{
      ColoursWanted(std::getenv("NO_COLOR")),
      LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"))};
  bool progress_shown = false;
  Keyboard keyboard = Keyboard::kUnknown;
};

// A reader of standard output that goes away (a pager quit early) fails the
// writes instead of ending velm in the middle of a run. The keyboard is
// velm's for the whole run: keys typed are not echoed.
SystemConsole::SystemConsole() : state_(std::make_unique<State>()) {
  SurviveBrokenPipes();
  TakeKeyboardModes();
}

SystemConsole::~SystemConsole() { LeaveKeyboard(); }

void SystemConsole::WriteText(std::string_view text) {
  if (state_->terminal) {
    state_->out.Append(ShownText(text, state_->style.utf8));
  } else {
    state_->out.Append(text);
  }
}

void SystemConsole::WriteBytes(std::string_view bytes) { state_->out.Append(bytes); }

void SystemConsole::ClearScreen() {
  if (state_->terminal) state_->out.Append(ClearScreenSequence());
}

void SystemConsole::ScreenWrite(int row, int column, int attribute, std::string_view text) {
  if (!state_->terminal) return;
  state_->out.Append(ScreenWriteSequence(row, column, attribute, text,
                                         QueryScreenSize(STDOUT_FILENO), state_->style));
}

void SystemConsole::SetCursor(int row, int column) {
  if (state_->terminal) state_->out.Append(CursorPositionSequence(row, column));
}

void SystemConsole::WriteAtCursor(std::string_view text, int attribute) {
  if (state_->terminal) {
    state_->out.Append(AttributedTextSequence(ShownText(text, state_->style.utf8), attribute,
                                              state_->style.colour));
  } else {
    state_->out.Append(text);
  }
}

void SystemConsole::ShowProgress(std::string_view text) {
  if (!state_->terminal) return;
  state_->out.Append(ProgressLineSequence(text, QueryWindowColumns(STDOUT_FILENO), state_->style));
  state_->progress_shown = true;
}

void SystemConsole::EraseProgress() {
  if (!state_->progress_shown) return;
  state_->out.Append(EraseLineSequence());
  state_->progress_shown = false;
}

int SystemConsole::KeyPoll() {
  // What was written shows before velm looks for a key.
  Flush();
  // Polled after every module: a run without a keyboard asks only once.
  if (state_->keyboard == Keyboard::kUnknown) {
    state_->keyboard =
        system_calls.isatty(STDIN_FILENO) == 1 ? Keyboard::kTerminal : Keyboard::kNone;
  }
  return state_->keyboard == Keyboard::kTerminal ? PollKey(STDIN_FILENO) : 0;
}

void SystemConsole::Flush() { state_->out.Flush(); }

const std::optional<std::string>& SystemConsole::OutputFailure() const {
  return state_->out.Failure();
}

void SystemConsole::LeaveKeyboard() { RestoreUserModes(); }

}  // namespace velm
