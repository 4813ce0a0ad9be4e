/*
 * Builds the escape sequences for drawing on a terminal and returns them as strings, writing
 * nothing itself. Screen positions are computed as cells of an 80-column grid, while the progress
 * line and attributed text work from wherever the cursor stands. No state is kept between calls,
 * so size and style come in each time.
 */
#include "platform/terminal_sequences.h"

#include <algorithm>
#include <cstdint>

#include "platform/cp437.h"
#include "platform/sgr_attribute.h"

namespace velm {

namespace {

// Terminals clamp larger positions themselves; this keeps the numbers short.
constexpr std::int64_t kLargestRow = 9999;

// The literal is split because a hex escape would take the 7 as another of its digits.
constexpr char kSaveCursor[] =
    "\x1b"
    "7";
constexpr char kRestoreCursor[] =
    "\x1b"
    "8";

std::string PositionAt(std::int64_t row, std::int64_t column) {
  return "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

}  // namespace

std::string ClearScreenSequence() {
  return std::string(kSgrReset) + "\x1b[2J\x1b[H";
}

std::string CursorPositionSequence(int row, int column) {
  std::int64_t cellRow = std::max(row, 1);
  std::int64_t cellColumn = std::max(column, 1);
  // Row 1, column 81 becomes row 2, column 1: 80 / 80 adds one row and 80 % 80 + 1 is 1. The
  // 64-bit sum cannot overflow for any int arguments.
  cellRow += (cellColumn - 1) / kScreenColumns;
  cellColumn = (cellColumn - 1) % kScreenColumns + 1;
  return PositionAt(std::min(cellRow, kLargestRow), cellColumn);
}

std::string ScreenWriteSequence(int row, int column, int attribute,
                                std::string_view text, ScreenSize size,
                                TerminalStyle style) {
  const std::int64_t cellCount =
      static_cast<std::int64_t>(std::max(size.rows, 0)) * kScreenColumns;
  // Cells count from 0 and may be negative: row 1, column -1 gives -2, so the first two bytes are
  // dropped and the third lands in the top left cell.
  const std::int64_t firstCell =
      (static_cast<std::int64_t>(row) - 1) * kScreenColumns + (column - 1);

  std::string cells;
  std::int64_t nextCell = -1;  // where the terminal's cursor stands now
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::int64_t cell = firstCell + static_cast<std::int64_t>(i);
    if (cell < 0 || cell >= cellCount) continue;
    std::int64_t cellColumn = cell % kScreenColumns;
    // Bytes beyond a narrow terminal's edge still use up their cells, so the text goes on in the
    // right place on the next row.
    if (cellColumn >= size.visibleColumns) continue;
    // A new row is positioned too: the terminal's own row goes on past 80.
    if (cell != nextCell || cellColumn == 0) {
      cells += PositionAt(cell / kScreenColumns + 1, cellColumn + 1);
    }
    AppendCp437Glyph(cells, static_cast<unsigned char>(text[i]), style.utf8);
    nextCell = cell + 1;
  }
  if (cells.empty()) return cells;
  return kSaveCursor + SgrSequence(attribute, style.colour) + cells +
         kSgrReset + kRestoreCursor;
}

namespace {

bool IsControlByte(unsigned char byte) { return byte < 32 || byte == 127; }

// A byte that continues a UTF-8 character rather than beginning a column.
bool ContinuesCharacter(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::string ShownText(std::string_view text, bool utf8) {
  if (std::none_of(text.begin(), text.end(),
                   [](char byte) { return IsControlByte(static_cast<unsigned char>(byte)); })) {
    return std::string(text);
  }
  std::string shown;
  shown.reserve(text.size() + 16);
  for (const char byte : text) {
    // Where char is signed, a byte from 128 up would be negative and pass for a control byte.
    const auto value = static_cast<unsigned char>(byte);
    if (IsControlByte(value)) {
      AppendCp437Glyph(shown, value, utf8);
    } else {
      shown += byte;
    }
  }
  return shown;
}

std::string ProgressLineSequence(std::string_view text, ScreenSize size, TerminalStyle style) {
  const int room = std::max(size.visibleColumns - 1, 0);
  std::size_t end = 0;
  for (int columns = 0; end < text.size(); ++end) {
    // Continuation bytes are passed over before the room is checked, so the cut never splits a
    // character. With 4 visible columns the room is 3 and "abcd" ends as "abc".
    if (ContinuesCharacter(static_cast<unsigned char>(text[end]))) continue;
    if (columns == room) break;
    ++columns;
  }
  return "\r" + std::string(kSgrReset) + ShownText(text.substr(0, end), style.utf8) +
         "\x1b[K\r";
}

std::string EraseLineSequence() { return "\r\x1b[K"; }

std::string AttributedTextSequence(std::string_view text, int attribute,
                                   bool colour) {
  std::string out = SgrSequence(attribute, colour);
  out.append(text);
  out += kSgrReset;
  return out;
}

}  // namespace velm
