#include "platform/parts/system_console.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "base/screen_cells.h"
#include "platform/parts/console_mode.h"
#include "platform/parts/keyboard_modes.h"
#include "platform/parts/stdout_buffer.h"
#include "platform/terminal/cp437_glyphs.h"
#include "platform/windows/console_attribute.h"
#include "platform/windows/environment.h"
#include "platform/windows/key_poll.h"
#include "platform/windows/system_calls.h"
#include "platform/windows/wide_text.h"

namespace velm {

namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  return system_calls.GetConsoleMode(handle, &mode) &&
         system_calls.GetConsoleScreenBufferInfo(handle, &info);
}

WORD OwnColours(HANDLE handle) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  return system_calls.GetConsoleScreenBufferInfo(handle, &info)
             ? static_cast<WORD>(info.wAttributes & 0xFF)
             : 7;
}

// The screen is the console's window as it is now; its rows count from the
// window's top, and it shows at most 80 columns. A line across the whole
// row (the progress line) takes all of the window's columns.
struct Window {
  SHORT top;
  SHORT left;
  ScreenSize size;
  int columns;
};

Window WindowOf(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return {
      info.srWindow.Top, info.srWindow.Left,
      ScreenSize{info.srWindow.Bottom - info.srWindow.Top + 1, std::min(columns, kScreenColumns)},
      columns};
}

// Writes cells of one row of the window from a column on (from 0).
void WriteRowCells(HANDLE handle, SHORT row, SHORT column, std::vector<CHAR_INFO>& cells) {
  SMALL_RECT area{column, row, static_cast<SHORT>(column + cells.size() - 1), row};
  system_calls.WriteConsoleOutputW(handle, cells.data(), COORD{static_cast<SHORT>(cells.size()), 1},
                                   COORD{0, 0}, &area);
}

}  // namespace

struct SystemConsole::State {
  HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  bool console = IsConsole(handle);
  bool colour =
      ColoursWanted(Utf8FromWide(WideEnvironmentValue(L"NO_COLOR").value_or(L"")).c_str());
  WORD own = OwnColours(handle);  // the console's colours when velm started
  StdoutBuffer out;
  bool progress_shown = false;

  // The console's state now, once the text before is written; false when
  // there is no console.
  bool ScreenInfo(CONSOLE_SCREEN_BUFFER_INFO& info) {
    if (!console) return false;
    // The cells change at once, so the text written before goes first.
    out.Flush();
    return system_calls.GetConsoleScreenBufferInfo(handle, &info) != 0;
  }

  // The cursor's row from column 1 on: the text, then blanks, in the
  // console's own colours; the cursor at the row's start.
  void ReplaceCursorRow(std::string_view text) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!ScreenInfo(info)) return;
    const Window window = WindowOf(info);
    // The row's last column stays empty, so the line never wraps.
    const std::wstring shown = WideFromUtf8(ShownText(text, true));
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(window.columns));
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const bool in_text = i + 1 < cells.size() && i < shown.size();
      cells[i].Char.UnicodeChar = in_text ? shown[i] : L' ';
      cells[i].Attributes = own;
    }
    WriteRowCells(handle, info.dwCursorPosition.Y, window.left, cells);
    system_calls.SetConsoleCursorPosition(handle, COORD{window.left, info.dwCursorPosition.Y});
  }
};

// The keyboard is velm's for the whole run: keys typed are not echoed.
SystemConsole::SystemConsole() : state_(std::make_unique<State>()) {
  WatchConsoleInput(state_->input);
  TakeKeyboardModes();
}

SystemConsole::~SystemConsole() { LeaveKeyboard(); }

// On the console a control byte would move the cursor or sound the bell:
// velm's own texts show it as its glyph.
void SystemConsole::WriteText(std::string_view text) {
  state_->out.Append(state_->console ? ShownText(text, true) : std::string(text));
}

void SystemConsole::WriteBytes(std::string_view bytes) { state_->out.Append(bytes); }

void SystemConsole::ClearScreen() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!state_->ScreenInfo(info)) return;
  HANDLE handle = state_->handle;
  // The whole buffer, as cls clears it; the window follows the cursor home.
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD done = 0;
  system_calls.FillConsoleOutputCharacterW(handle, L' ', cells, COORD{0, 0}, &done);
  system_calls.FillConsoleOutputAttribute(handle, state_->own, cells, COORD{0, 0}, &done);
  system_calls.SetConsoleTextAttribute(handle, state_->own);
  system_calls.SetConsoleCursorPosition(handle, COORD{0, 0});
}

void SystemConsole::ScreenWrite(int row, int column, int attribute, std::string_view text) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!state_->ScreenInfo(info)) return;
  const Window window = WindowOf(info);
  const WORD shown = ConsoleAttribute(attribute, state_->own, state_->colour);
  // Each row's cells go in one write, and the cursor stays where it is.
  std::vector<CHAR_INFO> cells;
  for (const CellRun& run : CellRunsOf(row, column, text.size(), window.size)) {
    cells.clear();
    for (const char byte : text.substr(run.first, run.count)) {
      CHAR_INFO glyph{};
      glyph.Char.UnicodeChar = static_cast<WCHAR>(Cp437Character(static_cast<unsigned char>(byte)));
      glyph.Attributes = shown;
      cells.push_back(glyph);
    }
    WriteRowCells(state_->handle, static_cast<SHORT>(window.top + run.row - 1),
                  static_cast<SHORT>(window.left + run.column - 1), cells);
  }
}

void SystemConsole::SetCursor(int row, int column) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!state_->ScreenInfo(info)) return;
  const Window window = WindowOf(info);
  // Like a terminal, the console keeps the cursor on the screen.
  const CursorCell cursor = WrappedCursor(row, column);
  const auto cell_row = std::min<long long>(cursor.row, window.size.rows);
  const int cell_column = std::min(cursor.column, window.size.visible_columns);
  system_calls.SetConsoleCursorPosition(state_->handle,
                                        COORD{static_cast<SHORT>(window.left + cell_column - 1),
                                              static_cast<SHORT>(window.top + cell_row - 1)});
}

void SystemConsole::WriteAtCursor(std::string_view text, int attribute) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!state_->ScreenInfo(info)) {
    state_->out.Append(text);
    return;
  }
  system_calls.SetConsoleTextAttribute(state_->handle,
                                       ConsoleAttribute(attribute, state_->own, state_->colour));
  state_->out.Append(ShownText(text, true));
  state_->out.Flush();
  system_calls.SetConsoleTextAttribute(state_->handle, info.wAttributes);
}

void SystemConsole::ShowProgress(std::string_view text) {
  if (!state_->console) return;
  state_->ReplaceCursorRow(text);
  state_->progress_shown = true;
}

void SystemConsole::EraseProgress() {
  if (!state_->progress_shown) return;
  state_->ReplaceCursorRow("");
  state_->progress_shown = false;
}

int SystemConsole::KeyPoll() {
  // What was written shows before velm looks for a key.
  Flush();
  return PollConsoleKey(state_->input);
}

void SystemConsole::Flush() { state_->out.Flush(); }

const std::optional<std::string>& SystemConsole::OutputFailure() const {
  return state_->out.Failure();
}

void SystemConsole::LeaveKeyboard() { RestoreUserModes(); }

}  // namespace velm
