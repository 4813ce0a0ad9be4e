#include "platform/windows/console_output.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/console_mode.h"
#include "platform/cp437.h"
#include "platform/terminal_sequences.h"
#include "platform/windows/console_attribute.h"
#include "platform/windows/environment.h"
#include "platform/windows/wide_text.h"

namespace velm {

namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  return GetConsoleMode(handle, &mode) && GetConsoleScreenBufferInfo(handle, &info);
}

WORD OwnColours(HANDLE handle) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  return GetConsoleScreenBufferInfo(handle, &info) ? static_cast<WORD>(info.wAttributes & 0xFF)
                                                    : 7;
}

// The screen is the console's window as it is now; its rows count from the
// window's top, and it shows at most 80 columns.
struct Window {
  SHORT top;
  SHORT left;
  int rows;
  int columns;
};

Window WindowOf(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return {info.srWindow.Top, info.srWindow.Left, info.srWindow.Bottom - info.srWindow.Top + 1,
          std::min(columns, kScreenColumns)};
}

// Writes cells of one row, from a column of the 80-column screen on.
void WriteRowCells(HANDLE handle, const Window& window, std::int64_t firstCell,
                   std::vector<CHAR_INFO>& cells) {
  if (cells.empty()) return;
  const auto row = static_cast<SHORT>(window.top + firstCell / kScreenColumns);
  const auto column = static_cast<SHORT>(window.left + firstCell % kScreenColumns);
  SMALL_RECT area{column, row, static_cast<SHORT>(column + cells.size() - 1), row};
  WriteConsoleOutputW(handle, cells.data(), COORD{static_cast<SHORT>(cells.size()), 1},
                      COORD{0, 0}, &area);
  cells.clear();
}

}  // namespace

ConsoleOutput::ConsoleOutput()
    : handle_(GetStdHandle(STD_OUTPUT_HANDLE)),
      console_(IsConsole(handle_)),
      colour_(ColoursWanted(Utf8FromWide(EnvironmentValue(L"NO_COLOR").value_or(L"")).c_str())),
      own_(OwnColours(handle_)),
      out_(handle_, console_) {}

// On the console a control byte would move the cursor or sound the bell:
// velm's own texts show it as its glyph.
void ConsoleOutput::WriteText(std::string_view text) {
  out_.Append(console_ ? ShownText(text, true) : std::string(text));
}

void ConsoleOutput::WriteBytes(std::string_view bytes) { out_.Append(bytes); }

void ConsoleOutput::ClearScreen() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!ScreenInfo(info)) return;
  // The whole buffer, as cls clears it; the window follows the cursor home.
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD done = 0;
  FillConsoleOutputCharacterW(handle_, L' ', cells, COORD{0, 0}, &done);
  FillConsoleOutputAttribute(handle_, own_, cells, COORD{0, 0}, &done);
  SetConsoleTextAttribute(handle_, own_);
  SetConsoleCursorPosition(handle_, COORD{0, 0});
}

void ConsoleOutput::ScreenWrite(int row, int column, int attribute, std::string_view text) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!ScreenInfo(info)) return;
  const Window window = WindowOf(info);
  const WORD shown = ConsoleAttribute(attribute, own_, colour_);
  const std::int64_t cellCount = static_cast<std::int64_t>(window.rows) * kScreenColumns;
  const std::int64_t firstCell =
      (static_cast<std::int64_t>(row) - 1) * kScreenColumns + (column - 1);

  // Cells off the screen are dropped, so nothing scrolls; each row's cells
  // go in one write, and the cursor stays where it is.
  std::vector<CHAR_INFO> cells;
  std::int64_t runStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::int64_t cell = firstCell + static_cast<std::int64_t>(i);
    const bool onScreen =
        cell >= 0 && cell < cellCount && cell % kScreenColumns < window.columns;
    const bool continuesRun = !cells.empty() && cell == runStart + std::ssize(cells) &&
                              cell % kScreenColumns != 0;
    if (!onScreen || !continuesRun) WriteRowCells(handle_, window, runStart, cells);
    if (!onScreen) continue;
    if (cells.empty()) runStart = cell;
    CHAR_INFO glyph{};
    glyph.Char.UnicodeChar = static_cast<WCHAR>(Cp437Character(static_cast<unsigned char>(text[i])));
    glyph.Attributes = shown;
    cells.push_back(glyph);
  }
  WriteRowCells(handle_, window, runStart, cells);
}

void ConsoleOutput::SetCursor(int row, int column) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!ScreenInfo(info)) return;
  const Window window = WindowOf(info);
  // A column beyond 80 continues on the rows below, as the cells do; like a
  // terminal, the console keeps the cursor on the screen.
  std::int64_t cellRow = std::max(row, 1);
  std::int64_t cellColumn = std::max(column, 1);
  cellRow += (cellColumn - 1) / kScreenColumns;
  cellColumn = (cellColumn - 1) % kScreenColumns + 1;
  cellRow = std::min<std::int64_t>(cellRow, window.rows);
  cellColumn = std::min<std::int64_t>(cellColumn, window.columns);
  SetConsoleCursorPosition(handle_, COORD{static_cast<SHORT>(window.left + cellColumn - 1),
                                          static_cast<SHORT>(window.top + cellRow - 1)});
}

void ConsoleOutput::WriteAtCursor(std::string_view text, int attribute) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!ScreenInfo(info)) {
    out_.Append(text);
    return;
  }
  SetConsoleTextAttribute(handle_, ConsoleAttribute(attribute, own_, colour_));
  out_.Append(ShownText(text, true));
  out_.Flush();
  SetConsoleTextAttribute(handle_, info.wAttributes);
}

void ConsoleOutput::ShowProgress(std::string_view text) {
  if (!console_) return;
  ReplaceCursorRow(text);
  progress_shown_ = true;
}

void ConsoleOutput::EraseProgress() {
  if (!progress_shown_) return;
  ReplaceCursorRow("");
  progress_shown_ = false;
}

void ConsoleOutput::ReplaceCursorRow(std::string_view text) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!ScreenInfo(info)) return;
  const Window window = WindowOf(info);
  // The row's last column stays empty, so the line never wraps.
  const std::wstring shown = WideFromUtf8(ShownText(text, true));
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(window.columns));
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const bool inText = i + 1 < cells.size() && i < shown.size();
    cells[i].Char.UnicodeChar = inText ? shown[i] : L' ';
    cells[i].Attributes = own_;
  }
  const SHORT row = info.dwCursorPosition.Y;
  SMALL_RECT area{window.left, row, static_cast<SHORT>(window.left + window.columns - 1), row};
  WriteConsoleOutputW(handle_, cells.data(), COORD{static_cast<SHORT>(cells.size()), 1},
                      COORD{0, 0}, &area);
  SetConsoleCursorPosition(handle_, COORD{window.left, row});
}

void ConsoleOutput::Flush() { out_.Flush(); }

bool ConsoleOutput::ScreenInfo(CONSOLE_SCREEN_BUFFER_INFO& info) {
  if (!console_) return false;
  // The cells change at once, so the text written before goes first.
  Flush();
  return GetConsoleScreenBufferInfo(handle_, &info) != 0;
}

}  // namespace velm
