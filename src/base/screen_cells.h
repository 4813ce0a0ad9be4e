#pragma once

#include <cstddef>
#include <vector>

namespace velm {

// The screen velm draws on is 80 columns wide, whatever the width of the
// terminal or console window that shows it.
inline constexpr int kScreenColumns = 80;

struct ScreenSize {
  int rows = 25;
  // Columns of the 80-column screen the window can show: fewer than 80
  // only on a narrower one.
  int visible_columns = kScreenColumns;
};

// A piece of a text written into the cells: `count` bytes from `first` on
// land in one row from a column on (both from 1).
struct CellRun {
  int row;
  int column;
  std::size_t first;
  std::size_t count;
};

// Where the bytes of a text of `length` written from row and column on land,
// in reading order of the 80-column screen: a column beyond 80 continues on
// the rows below. Cells outside the screen, or beyond the columns it shows,
// are dropped, so nothing scrolls or wraps on the window's own.
std::vector<CellRun> CellRunsOf(int row, int column, std::size_t length, ScreenSize size);

// A cursor position of the 80-column screen (rows and columns from 1) with a
// column beyond 80 carried onto the rows below, as the cells are.
struct CursorCell {
  long long row;
  int column;
};
CursorCell WrappedCursor(int row, int column);

}  // namespace velm
