#include "script/parser.h"

#include <string_view>

#include "console/console.h"
#include "depend/rebuild.h"
#include "script/line_reader.h"
#include "script/text_routines.h"

namespace velm {

namespace {

// The table has slots 1 to MaxEntry; one more entry would overrun it.
void CountEntry(MakeState& state) {
  if (state.EntryCount >= state.MaxEntry) {
    state.MessageText = "Too many files in make script";
    FatalStop(state);
  }
  ++state.EntryCount;
}

// Every line ahead of the script is searched where it stands and not kept,
// so a file of program text costs no more memory than its script. The end
// of the file is tested first: a last line without a line end is never
// taken as the opening line.
void FindOpeningLine(MakeState& state) {
  constexpr std::string_view kOpeningKey = "BEGIN MAKE";
  for (;;) {
    const bool holds_key = SearchPhysicalLine(state, kOpeningKey);
    if (state.AtEndOfFile) {
      state.MessageText = "Make script not found in " + state.ScriptFile;
      FatalStop(state);
    }
    if (holds_key) return;
  }
}

// A section line names its section from position 7 on, wherever its
// keyword stood.
std::string SectionExtension(const MakeState& state) {
  return state.DotText + ExtractText(state.LineText, 7);
}

void ReadSourceSection(MakeState& state) {
  for (;;) {
    ReadScriptLine(state);
    if (state.LineText.empty()) continue;
    CheckEndMake(state);
    if (state.EndSeen) return;
    state.SearchKey = state.BeginKey;
    KeywordSearch(state);
    if (state.HitPos == 1) {
      state.ObjectExt = SectionExtension(state);
      return;
    }
    CountEntry(state);
    state.ScanPos = 1;
    NextWord(state);
    CompleteEntryName(state);
    state.EntryStamps[state.EntryCount] = state.LastStamp;
    state.EntryFineTimes[state.EntryCount] = state.LastFineTime;
    state.EntryTable[state.EntryCount] =
        state.WordText + state.BlankText + ExtractText(state.LineText, state.ScanPos);
  }
}

void ReadObjectAndLibrarySections(MakeState& state) {
  for (;;) {
    ReadScriptLine(state);
    if (state.LineText.empty()) continue;
    CheckEndMake(state);
    state.SearchKey = state.BeginKey;
    KeywordSearch(state);
    if (state.HitPos == 1 || state.EndSeen) {
      ++state.SectionCount;
      if (state.SectionCount == 1) {
        state.ObjectCount = state.EntryCount - state.SourceCount;
        if (state.EndSeen) return;
        state.SectionExt = SectionExtension(state);
        continue;
      }
      state.LibraryCount = state.EntryCount - state.ObjectCount - state.SourceCount;
      return;
    }
    // The whole content names the file; CheckEndMake left it in WordText.
    CompleteEntryName(state);
    LinkIfNewer(state);
    CountEntry(state);
    state.EntryTable[state.EntryCount] = state.WordText;
  }
}

}  // namespace

void CheckEndMake(MakeState& state) {
  state.WordText = state.LineText;
  state.SearchKey = "END MAKE";
  KeywordSearch(state);
  state.EndSeen = state.HitPos == 1;
}

void ParseScript(MakeState& state) {
  OpenScript(state);
  FindOpeningLine(state);

  ReadScriptLine(state);
  state.CompilerLine = state.LineText;

  ReadScriptLine(state);
  state.ScanPos = 1;
  NextWord(state);
  state.LinkerName = state.WordText;
  state.EntryTable[0] = ExtractText(state.LineText, state.ScanPos);

  ReadScriptLine(state);
  state.WordText = state.LineText;
  state.SearchKey = state.BeginKey;
  KeywordSearch(state);
  if (state.HitPos == 0) {
    state.MessageText = "Invalid make script format";
    FatalStop(state);
  }
  state.SourceExt = SectionExtension(state);
  state.SectionExt = state.SourceExt;

  ReadSourceSection(state);
  state.SourceCount = state.EntryCount;
  ReferenceStampStep(state);
  if (state.EndSeen) return;

  state.SectionExt = state.ObjectExt;
  ReadObjectAndLibrarySections(state);
}

}  // namespace velm
