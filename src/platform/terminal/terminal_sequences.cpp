#include "platform/terminal/terminal_sequences.h"

#include <algorithm>
#include <cstdint>

#include "platform/terminal/cp437_glyphs.h"
#include "platform/terminal/sgr_sequence.h"

namespace velm {

namespace {

// Terminals clamp larger positions themselves; this keeps the numbers short.
constexpr long long kLargestRow = 9999;

constexpr char kSaveCursor[] =
    "\x1b"
    "7";
constexpr char kRestoreCursor[] =
    "\x1b"
    "8";

std::string PositionAt(long long row, long long column) {
  return "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

}  // namespace

std::string ClearScreenSequence() { return std::string(kSgrReset) + "\x1b[2J\x1b[H"; }

std::string CursorPositionSequence(int row, int column) {
  const CursorCell cursor = WrappedCursor(row, column);
  return PositionAt(std::min(cursor.row, kLargestRow), cursor.column);
}

std::string ScreenWriteSequence(int row, int column, int attribute, std::string_view text,
                                ScreenSize size, TerminalStyle style) {
  std::string cells;
  // Each run is positioned: the terminal may be wider than 80 columns, and
  // its own row would go on past them.
  for (const CellRun& run : CellRunsOf(row, column, text.size(), size)) {
    cells += PositionAt(run.row, run.column);
    for (const char byte : text.substr(run.first, run.count)) {
      AppendCp437Glyph(cells, static_cast<unsigned char>(byte), style.utf8);
    }
  }
  if (cells.empty()) return cells;
  return kSaveCursor + SgrSequence(attribute, style.colour) + cells + kSgrReset + kRestoreCursor;
}

namespace {

// A byte that continues a UTF-8 character rather than beginning a column.
bool ContinuesCharacter(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::string ProgressLineSequence(std::string_view text, ScreenSize size, TerminalStyle style) {
  const int room = std::max(size.visible_columns - 1, 0);
  std::size_t end = 0;
  for (int columns = 0; end < text.size(); ++end) {
    if (ContinuesCharacter(static_cast<unsigned char>(text[end]))) continue;
    if (columns == room) break;
    ++columns;
  }
  return "\r" + std::string(kSgrReset) + ShownText(text.substr(0, end), style.utf8) + "\x1b[K\r";
}

std::string EraseLineSequence() { return "\r\x1b[K"; }

std::string AttributedTextSequence(std::string_view text, int attribute, bool colour) {
  std::string out = SgrSequence(attribute, colour);
  out.append(text);
  out += kSgrReset;
  return out;
}

}  // namespace velm
