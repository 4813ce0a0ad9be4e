#include "console/usage_screen.h"

#include <string>

#include "console/print.h"

namespace velm {

namespace {

// The template's continuation line: the comment mark, a ditto mark under
// the file names, and the note in the column of "'(main module)".
std::string DittoLine() {
  std::string line = "'" + std::string(46, ' ') + "'(additional files optional)";
  line[12] = '"';
  return line;
}

}  // namespace

void UsageScreen(Console& console) {
  console.SetCursor(6, 1);
  const std::string ditto = DittoLine();
  PrintLine(console, "Syntax:  VELM filename");
  EmptyLine(console);
  PrintLine(console,
            " Where:  filename is the source code file spec containing Make "
            "instructions");
  PrintLine(console, "         as commented statements (near top of file is best).");
  EmptyLine(console);
  PrintLine(console, "'begin make");
  PrintLine(console, "'  path\\CompilerName");
  PrintLine(console, "'  path\\LinkerName /LinkOption(s)");
  PrintLine(console, "'  begin BAS");
  PrintLine(console, "'    path\\SourceFile /CompileOption(s)         '(main module)");
  PrintLine(console, ditto);
  PrintLine(console, "'  begin OBJ");
  PrintLine(console, "'    [path\\ObjectFile]");
  PrintLine(console, ditto);
  PrintLine(console, "'  begin LIB");
  PrintLine(console, "'    [path\\LibFile]");
  PrintLine(console, ditto);
  PrintLine(console, "'end make");
  Beep(console);
  console.SetCursor(24, 1);
}

}  // namespace velm
