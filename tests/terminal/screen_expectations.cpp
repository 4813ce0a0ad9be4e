/*
 * Builds the row texts that tests compare with a TerminalScreen, and searches such a screen for
 * rows by their beginning or for cells of the wrong look.
 */
#include "screen_expectations.h"

#include <sstream>

#include "pty_session.h"

namespace velm::terminal_tests {

namespace {

std::string ColourName(int colour) {
  if (colour == kDefaultColour) return "default";
  if (colour == kDirectColour) return "rgb";
  return std::to_string(colour);
}

}  // namespace

// The length is counted in bytes, so the text has to be ASCII to come out at 80 columns. Longer
// text is left uncut and then matches no row.
std::string Padded(std::string_view text) {
  std::string row(text);
  if (row.size() < kTerminalColumns) row.resize(kTerminalColumns, ' ');
  return row;
}

std::string RuleRow() {
  std::string rule;
  for (int i = 0; i < kTerminalColumns; ++i) rule += "\u2500";
  return rule;
}

std::string CellsUnlike(const TerminalScreen& screen, int row, int first, int last, CellLook look) {
  std::ostringstream unlike;
  for (int column = first; column <= last; ++column) {
    CellView cell = screen.Cell(row, column);
    if (cell.foreground != look.foreground || cell.background != look.background ||
        cell.bold != look.bold) {
      unlike << "row " << row << " column " << column << " '" << cell.text << "': foreground "
             << ColourName(cell.foreground) << ", background " << ColourName(cell.background)
             << (cell.bold ? ", bold" : ", not bold") << "\n";
    }
  }
  return unlike.str();
}

int FindRowStarting(const TerminalScreen& screen, std::string_view prefix) {
  for (int row = 1; row <= kTerminalRows; ++row) {
    // Starting rfind at position 0 allows a match at the start of the row alone. An empty prefix
    // matches row 1.
    if (screen.RowText(row).rfind(prefix, 0) == 0) return row;
  }
  return 0;
}

int CountRowsStarting(const TerminalScreen& screen, std::string_view prefix) {
  int count = 0;
  for (int row = 1; row <= kTerminalRows; ++row) {
    if (screen.RowText(row).rfind(prefix, 0) == 0) ++count;
  }
  return count;
}

}  // namespace velm::terminal_tests
