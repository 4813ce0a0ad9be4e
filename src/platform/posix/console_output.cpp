/*
 * Turns screen operations into escape sequences and appends them, like plain text, to one output
 * buffer. Whether there is a terminal, colour or UTF-8 is settled once in the constructor, and
 * later calls branch on it; only the window size is asked again. A flag records a shown progress
 * line, so that erasing writes something only when there is one.
 */
#include "platform/posix/console_output.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/console_mode.h"

namespace velm {

namespace {

// Asked at each write, so a resized window is followed; without an answer
// the screen keeps its 25 rows.
ScreenSize QueryScreenSize(int fd) {
  ScreenSize size;
  winsize window{};
  if (ioctl(fd, TIOCGWINSZ, &window) == 0) {
    if (window.ws_row > 0) size.rows = window.ws_row;
    // A terminal may report 0 for a size it does not know, and the default then stays. A window
    // wider than kScreenColumns counts as that wide; a narrower one keeps its own width.
    if (window.ws_col > 0) {
      size.visibleColumns = std::min<int>(window.ws_col, kScreenColumns);
    }
  }
  return size;
}

}  // namespace

ConsoleOutput::ConsoleOutput()
    : out_(STDOUT_FILENO),
      terminal_(
          UsesTerminalMode(isatty(STDOUT_FILENO) == 1, std::getenv("TERM"))),
      style_{ColoursWanted(std::getenv("NO_COLOR")),
             LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                          std::getenv("LANG"))} {}

void ConsoleOutput::WriteText(std::string_view text) {
  if (terminal_) {
    out_.Append(ShownText(text, style_.utf8));
  } else {
    out_.Append(text);
  }
}

// Unlike WriteText, this skips ShownText on a terminal too, so the bytes are appended unchanged.
void ConsoleOutput::WriteBytes(std::string_view bytes) { out_.Append(bytes); }

void ConsoleOutput::ClearScreen() {
  if (terminal_) out_.Append(ClearScreenSequence());
}

void ConsoleOutput::ScreenWrite(int row, int column, int attribute,
                                std::string_view text) {
  if (!terminal_) return;
  out_.Append(ScreenWriteSequence(row, column, attribute, text,
                                  QueryScreenSize(STDOUT_FILENO), style_));
}

void ConsoleOutput::SetCursor(int row, int column) {
  if (terminal_) out_.Append(CursorPositionSequence(row, column));
}

void ConsoleOutput::WriteAtCursor(std::string_view text, int attribute) {
  if (terminal_) {
    out_.Append(AttributedTextSequence(ShownText(text, style_.utf8), attribute, style_.colour));
  } else {
    out_.Append(text);
  }
}

void ConsoleOutput::ShowProgress(std::string_view text) {
  if (!terminal_) return;
  out_.Append(ProgressLineSequence(text, QueryScreenSize(STDOUT_FILENO), style_));
  progress_shown_ = true;
}

void ConsoleOutput::EraseProgress() {
  // The flag is set only on a terminal, so terminal_ need not be asked here.
  if (!progress_shown_) return;
  out_.Append(EraseLineSequence());
  progress_shown_ = false;
}

void ConsoleOutput::Flush() { out_.Flush(); }

}  // namespace velm
