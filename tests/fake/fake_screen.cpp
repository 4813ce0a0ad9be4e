/*
 * Keeps a grid of cells in one row-by-row vector and changes it in two ways. Stream output goes
 * through PutCharacter and LineFeed, which move the cursor, wrap and scroll but leave attributes
 * of written cells alone. Positioned output goes through Store, which sets attributes and never
 * scrolls. Positions count from 1; the cursor row always stays on the screen, while the column may
 * run past the right edge until the next stream character wraps it.
 */
#include "fake/fake_screen.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>

namespace velm {

namespace {

constexpr char kBell = '\x07';
constexpr char kLineFeed = '\x0A';
constexpr char kCarriageReturn = '\x0D';

}  // namespace

FakeScreen::FakeScreen(int rows) : rows_(rows) {
  // One row is the least that works: SetCursor clamps into 1..rows_, and LineFeed blanks a full
  // row at the bottom.
  if (rows < 1) throw std::invalid_argument("a screen needs at least one row");
  cells_.resize(static_cast<std::size_t>(rows) * kColumns);
}

void FakeScreen::Clear() {
  std::fill(cells_.begin(), cells_.end(), Cell{});
  cursor_row_ = 1;
  cursor_column_ = 1;
}

void FakeScreen::WritePlain(std::string_view bytes) {
  for (const char byte : bytes) {
    switch (byte) {
      case kBell:
        ++beeps_;
        break;
      case kCarriageReturn:
        cursor_column_ = 1;
        break;
      case kLineFeed:
        LineFeed();
        break;
      default:
        PutCharacter(byte);
    }
  }
}

void FakeScreen::WriteGlyphs(std::string_view bytes) {
  for (const char byte : bytes) PutCharacter(byte);
}

void FakeScreen::PutCharacter(char character) {
  // SetCursor and WriteAtCursor can leave such a column. Without the wrap, the index below would
  // name a cell in a later row or lie past the end of the vector.
  if (cursor_column_ > kColumns) {
    cursor_column_ = 1;
    LineFeed();
  }
  const std::size_t index =
      static_cast<std::size_t>(cursor_row_ - 1) * kColumns + (cursor_column_ - 1);
  cells_[index].character = character;
  // The console wraps at once: after column 80 the cursor already stands on
  // the next row, and the screen has scrolled if that was the last one.
  if (cursor_column_ == kColumns) {
    cursor_column_ = 1;
    LineFeed();
  } else {
    ++cursor_column_;
  }
}

void FakeScreen::LineFeed() {
  if (cursor_row_ < rows_) {
    ++cursor_row_;
    return;
  }
  // On the last row the text moves up and the cursor row stays. The new bottom row gets the blank
  // attribute, not that of the row above.
  std::move(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), Cell{});
}

void FakeScreen::Store(int row, int column, int attribute, std::string_view text) {
  // 64-bit arithmetic: no row or column a caller passes can overflow it.
  std::int64_t index = (std::int64_t{row} - 1) * kColumns + (std::int64_t{column} - 1);
  const auto end = static_cast<std::int64_t>(cells_.size());
  for (const char character : text) {
    // Indices only grow, so nothing after the end can fit, but text that starts before the screen
    // may still reach it: at row 1, column -1 the index is -2, and the third character lands in
    // the first cell.
    if (index >= end) break;
    if (index >= 0) {
      Cell& cell = cells_[static_cast<std::size_t>(index)];
      cell.character = character;
      cell.attribute = static_cast<unsigned char>(attribute & 0xFF);
    }
    ++index;
  }
}

void FakeScreen::SetCursor(int row, int column) {
  cursor_row_ = std::clamp(row, 1, rows_);
  cursor_column_ = std::max(column, 1);
}

void FakeScreen::WriteAtCursor(std::string_view text, int attribute) {
  Store(cursor_row_, cursor_column_, attribute, text);
  // The sum is taken in 64 bits and capped, so a long text cannot overflow the column.
  const std::int64_t column = std::int64_t{cursor_column_} + static_cast<std::int64_t>(text.size());
  cursor_column_ = static_cast<int>(std::min<std::int64_t>(column, INT_MAX));
}

void FakeScreen::ReplaceRow(std::string_view text) {
  // Blanking the full row first removes what a longer earlier text left behind.
  Store(cursor_row_, 1, kBlankAttribute, std::string(kColumns, ' '));
  Store(cursor_row_, 1, kBlankAttribute, text.substr(0, kColumns - 1));
  cursor_column_ = 1;
}

std::string FakeScreen::Row(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) text += At(row, column).character;
  return text;
}

std::string FakeScreen::RowText(int row) const {
  std::string text = Row(row);
  // For a blank row the search returns npos, and npos + 1 wraps to 0, so the whole string is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int FakeScreen::Char(int row, int column) const {
  // Where char is signed, the cast makes byte 0x80 read as 128 instead of -128.
  return static_cast<unsigned char>(At(row, column).character);
}

int FakeScreen::Attr(int row, int column) const { return At(row, column).attribute; }

// Reading outside the screen throws, unlike Store, which drops such cells, so a wrong position in
// a test shows up at once.
const FakeScreen::Cell& FakeScreen::At(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > kColumns) {
    throw std::out_of_range("no such cell on the fake screen");
  }
  return cells_[static_cast<std::size_t>(row - 1) * kColumns + (column - 1)];
}

}  // namespace velm
