#include "driver/make_state.h"

#include <cstdlib>

namespace velm {

void StartUp(MakeState& state) {
  state.MaxEntry = 32;
  state.EntryTable.fill(std::string());
  state.EntryStamps.fill(0);
  state.EntryFineTimes.fill(std::nullopt);

  state.EmptyText.clear();
  state.BlankText = " ";
  state.CommentMark = "'";
  state.DotText = ".";
  state.SemicolonText = ";";
  state.SourceExt = ".BAS";
  state.ObjectExt = ".OBJ";
  state.FindInfo = std::string(9, ' ');
  state.TerminatedText = ".  Make terminated.";
  state.LineEnd = "\r\n";
  state.ResponseFileName = "VELM.RSP";
  state.BeginKey = "BEGIN ";

  // The template's continuation line: the comment mark, a ditto mark under
  // the file names, and the note in the column of "'(main module)".
  state.DittoLine =
      state.CommentMark + std::string(46, ' ') + "'(additional files optional)";
  state.DittoLine[12] = '"';

  state.BannerAttr = 112;
  state.HighAttr = 15;
  state.NormalAttr = 7;
  state.ReportMissing = true;

  // Taken before the screen is cleared, so the report covers the whole run.
  state.StartTicks = state.platform.TickCount();
}

void EndRun(MakeState& state, ExitStatus status) {
  state.platform.Exit(status);
  // A platform whose exit returned would let the run go on past its end.
  std::abort();
}

}  // namespace velm
