#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velm {

// An 80-column text screen of character and attribute cells with a cursor,
// following the PC console's rules, so tests can assert whole screens.
//
// Out-of-range cursors, which no console operation checks for:
// - SetCursor clamps the row into 1..Rows() and a column below 1 to 1; a
//   column beyond 80 is kept, because StatusText asks for one (a long
//   message leaves the cursor at column 92) and tests read it back.
// - Plain output at a column beyond 80 wraps as it does after column 80:
//   the character goes to column 1 of the next row, scrolling when that was
//   the last row. Carriage return and line feed act on such a cursor as on
//   any other.
// - Cell writes (Store, WriteAtCursor) go to the cell the row and column
//   name in reading order, so column 92 of row r is column 12 of row r + 1;
//   cells outside the screen are dropped.
class FakeScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kBlankAttribute = 7;

  explicit FakeScreen(int rows);

  // Every cell a blank in attribute 7, the cursor at row 1, column 1.
  void Clear();
  // Console rules: each byte into the cell at the cursor in the cell's own
  // attribute, CR to column 1, LF one row down, BEL counted, scrolling at
  // the bottom.
  void WritePlain(std::string_view bytes);
  // Each byte into the cell at the cursor, control bytes too, as a
  // terminal shows them as glyphs.
  void WriteGlyphs(std::string_view bytes);
  // Stores the bytes into consecutive cells from the row and column in the
  // attribute's low 8 bits; no scrolling, cursor untouched.
  void Store(int row, int column, int attribute, std::string_view text);
  void SetCursor(int row, int column);
  // Store at the cursor, then the cursor behind the text on the same row.
  void WriteAtCursor(std::string_view text, int attribute);
  // The cursor's row: the text from column 1 in attribute 7, at most 79
  // bytes, the rest of the row blank, the cursor at column 1.
  void ReplaceRow(std::string_view text);

  int Rows() const { return rows_; }
  // The 80 characters of a row.
  std::string Row(int row) const;
  // The row without its trailing blanks.
  std::string RowText(int row) const;
  // Byte values 0 to 255.
  int Char(int row, int column) const;
  int Attr(int row, int column) const;
  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }
  int Beeps() const { return beeps_; }

 private:
  struct Cell {
    char character = ' ';
    unsigned char attribute = kBlankAttribute;
  };

  void PutCharacter(char character);
  void LineFeed();
  const Cell& At(int row, int column) const;

  int rows_;
  std::vector<Cell> cells_;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  int beeps_ = 0;
};

}  // namespace velm
