#include "base/screen_cells.h"

#include <algorithm>
#include <cstdint>

namespace velm {

std::vector<CellRun> CellRunsOf(int row, int column, std::size_t length, ScreenSize size) {
  const std::int64_t cellCount = static_cast<std::int64_t>(std::max(size.rows, 0)) * kScreenColumns;
  const std::int64_t firstCell = (static_cast<std::int64_t>(row) - 1) * kScreenColumns +
                                 (static_cast<std::int64_t>(column) - 1);
  std::vector<CellRun> runs;
  // Only the cells on the screen are looked at: a text far longer than the
  // screen costs no more than one that fills it.
  const std::int64_t from = std::max<std::int64_t>(firstCell, 0);
  const std::int64_t to =
      std::min<std::int64_t>(firstCell + static_cast<std::int64_t>(length), cellCount);
  for (std::int64_t rowStart = from - from % kScreenColumns; rowStart < to;
       rowStart += kScreenColumns) {
    const std::int64_t begin = std::max(rowStart, from);
    const std::int64_t end = std::min({rowStart + size.visibleColumns, to});
    if (end <= begin) continue;
    runs.push_back(CellRun{
        static_cast<int>(rowStart / kScreenColumns + 1), static_cast<int>(begin - rowStart + 1),
        static_cast<std::size_t>(begin - firstCell), static_cast<std::size_t>(end - begin)});
  }
  return runs;
}

CursorCell WrappedCursor(int row, int column) {
  const long long cellRow = std::max(row, 1);
  const int cellColumn = std::max(column, 1);
  return {cellRow + (cellColumn - 1) / kScreenColumns, (cellColumn - 1) % kScreenColumns + 1};
}

}  // namespace velm
