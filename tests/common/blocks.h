#pragma once

// What velm prints around the commands it runs, in plain mode, as every
// suite expects it: the block of a compile, the block of the link, the
// line of a stop that ends the make, and the report that ends a run.

#include <string>

namespace velm::test_blocks {

struct CompileBlockLines {
  std::string command;
  // What the compiler wrote, as it wrote it: a last line without its line
  // end is ended by the empty line that closes the block.
  std::string output = {};
  // With /W or /N: why the module is compiled; empty for no reason line.
  std::string reason = {};
};

// The status line, the reason, the empty line and the command: what shows
// of the block until the compiler ends (block.output plays no part).
inline std::string CompileBlockStart(const CompileBlockLines& block) {
  std::string text = " Compiling:  Press ESC to abort.\r\n";
  if (!block.reason.empty()) text += "Reason:  " + block.reason + "\r\n";
  return text + "\r\n" + block.command + "\r\n";
}

// The start, the compiler's output and the empty line.
inline std::string CompileBlock(const CompileBlockLines& block) {
  return CompileBlockStart(block) + block.output + "\r\n";
}

struct LinkBlockLines {
  // With /W or /N: why the program is linked; empty for no reason line.
  std::string reason = {};
  // What follows: the linker's output, or in a dry run the link command
  // and the lines of the response file.
  std::string output = {};
};

// The status line, the reason and what follows it.
inline std::string LinkBlock(const LinkBlockLines& block = {}) {
  std::string text = " Linking:  Press CTRL-C to abort.\r\n";
  if (!block.reason.empty()) text += "Reason:  " + block.reason + "\r\n";
  return text + block.output;
}

// A fatal stop as its status line shows it.
inline std::string FatalStopLine(const std::string& message) {
  return " " + message + ".  Make terminated.\r\n";
}

// The report of a run that ends well, between empty lines: the seconds as
// the run counted them, or as a test masks them ("#").
inline std::string CompletionReport(const std::string& seconds) {
  return "\r\n Make completed:  " + seconds + " seconds.\r\n\r\n";
}

// The same for a run under /N.
inline std::string DryRunReport(const std::string& seconds) {
  return "\r\n Dry run completed:  " + seconds + " seconds.\r\n\r\n";
}

}  // namespace velm::test_blocks
