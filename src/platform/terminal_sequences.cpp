#include "platform/terminal_sequences.h"

#include <algorithm>
#include <cstdint>

#include "platform/cp437.h"
#include "platform/sgr_attribute.h"

namespace velm {

namespace {

// Terminals clamp larger positions themselves; this keeps the numbers short.
constexpr std::int64_t kLargestRow = 9999;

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
  cellRow += (cellColumn - 1) / kScreenColumns;
  cellColumn = (cellColumn - 1) % kScreenColumns + 1;
  return PositionAt(std::min(cellRow, kLargestRow), cellColumn);
}

std::string ScreenWriteSequence(int row, int column, int attribute,
                                std::string_view text, ScreenSize size,
                                TerminalStyle style) {
  const std::int64_t cellCount =
      static_cast<std::int64_t>(std::max(size.rows, 0)) * kScreenColumns;
  const std::int64_t firstCell =
      (static_cast<std::int64_t>(row) - 1) * kScreenColumns + (column - 1);

  std::string cells;
  std::int64_t nextCell = -1;  // where the terminal's cursor stands now
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::int64_t cell = firstCell + static_cast<std::int64_t>(i);
    if (cell < 0 || cell >= cellCount) continue;
    std::int64_t cellColumn = cell % kScreenColumns;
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

std::string AttributedTextSequence(std::string_view text, int attribute,
                                   bool colour) {
  std::string out = SgrSequence(attribute, colour);
  out.append(text);
  out += kSgrReset;
  return out;
}

}  // namespace velm
