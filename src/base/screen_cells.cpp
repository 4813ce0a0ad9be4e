/*
 * Turns text positions into cell numbers counted from 0, clips them to the screen as one range and
 * cuts that back into rows; the cursor wraps likewise but is clamped, not dropped.
 */
#include "base/screen_cells.h"

#include <algorithm>
#include <cstdint>

namespace velm {

std::vector<CellRun> CellRunsOf(int row, int column, std::size_t length, ScreenSize size) {
  const std::int64_t cell_count =
      static_cast<std::int64_t>(std::max(size.rows, 0)) * kScreenColumns;
  // Negative for a start above the screen; `begin - first_cell` below then skips the bytes lost
  // there.
  const std::int64_t first_cell = (static_cast<std::int64_t>(row) - 1) * kScreenColumns +
                                  (static_cast<std::int64_t>(column) - 1);
  std::vector<CellRun> runs;
  // Only the cells on the screen are looked at: a text far longer than the
  // screen costs no more than one that fills it.
  const std::int64_t from = std::max<std::int64_t>(first_cell, 0);
  const std::int64_t to =
      std::min<std::int64_t>(first_cell + static_cast<std::int64_t>(length), cell_count);
  for (std::int64_t row_start = from - from % kScreenColumns; row_start < to;
       row_start += kScreenColumns) {
    const std::int64_t begin = std::max(row_start, from);
    // Five bytes from row 1, column 79 at full width give two bytes there and three at row 2,
    // column 1.
    const std::int64_t end = std::min({row_start + size.visible_columns, to});
    // Empty when the text starts right of the visible columns.
    if (end <= begin) continue;
    runs.push_back(CellRun{
        static_cast<int>(row_start / kScreenColumns + 1), static_cast<int>(begin - row_start + 1),
        static_cast<std::size_t>(begin - first_cell), static_cast<std::size_t>(end - begin)});
  }
  return runs;
}

CursorCell WrappedCursor(int row, int column) {
  const long long cell_row = std::max(row, 1);
  const int cell_column = std::max(column, 1);
  // Column 80 stays on its row; 81 becomes column 1 of the next.
  return {cell_row + (cell_column - 1) / kScreenColumns, (cell_column - 1) % kScreenColumns + 1};
}

}  // namespace velm
