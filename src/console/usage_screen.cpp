#include "console/usage_screen.h"

#include "console/console.h"

namespace velm {

void UsageScreen(MakeState& state) {
  state.ScreenRow = 6;
  CursorToRow(state);

  PrintLine(state, "Syntax:  VELM filename");
  EmptyLine(state);
  PrintLine(state,
            " Where:  filename is the source code file spec containing Make "
            "instructions");
  PrintLine(state,
            "         as commented statements (near top of file is best).");
  EmptyLine(state);
  PrintLine(state, "'begin make");
  PrintLine(state, "'  path\\CompilerName");
  PrintLine(state, "'  path\\LinkerName /LinkOption(s)");
  PrintLine(state, "'  begin BAS");
  PrintLine(state,
            "'    path\\SourceFile /CompileOption(s)         '(main module)");
  PrintLine(state, state.DittoLine);
  PrintLine(state, "'  begin OBJ");
  PrintLine(state, "'    [path\\ObjectFile]");
  PrintLine(state, state.DittoLine);
  PrintLine(state, "'  begin LIB");
  PrintLine(state, "'    [path\\LibFile]");
  PrintLine(state, state.DittoLine);
  PrintLine(state, "'end make");
  Beep(state);

  state.ScreenRow = 24;
  CursorToRow(state);
}

}  // namespace velm
