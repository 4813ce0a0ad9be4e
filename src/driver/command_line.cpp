/*
 * Turns the command tail into the script name, comment mark and option fields, then looks the
 * script up. Values pass between the steps through shared fields such as WorkText, WordText and
 * HitPos, so the order of calls matters. Options are parsed before the lookup because /E decides
 * whether a missing script is reported.
 */
#include "driver/command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/usage_screen.h"
#include "depend/stamps.h"
#include "script/text_routines.h"

namespace velm {

namespace {

std::string WithoutLeadingBlanksAndTabs(const std::string& text) {
  const std::string::size_type first = text.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

void ParseOptions(MakeState& state) {
  const std::array<std::string_view, 9> options = {"/F", "/2", "/M", "/E", "/C",
                                                   "/L", "/J", "/N", "/W"};
  const std::array<int*, 9> fields = {
      &state.ForceAll,    &state.ShortCompileForm, &state.MapFile,
      &state.MissingAsOld, &state.CompileOnly,     &state.LinkOnly,
      &state.JobsOption,  &state.DryRun,           &state.ShowReasons};
  for (state.LoopIndex = 1; state.LoopIndex <= 9; ++state.LoopIndex) {
    const int slot = state.LoopIndex - 1;
    *fields[slot] = FindText(state.WordText, options[slot], 1);
  }
  if (state.JobsOption != 0) JobsFromOption(state);
}

void JobsFromOption(MakeState& state) {
  constexpr int kMostJobs = 256;
  int jobs = 0;
  // JobsOption is the 1-based position of the slash, so adding 1 gives the 0-based index behind
  // the J: in "/F/J8" it is 3, and index 4 holds the 8.
  for (std::size_t at = static_cast<std::size_t>(state.JobsOption) + 1;
       at < state.WordText.size() && state.WordText[at] >= '0' && state.WordText[at] <= '9';
       ++at) {
    // Capping at every digit keeps long numbers from overflowing: 999 goes 9, 99, 256.
    jobs = std::min(kMostJobs, jobs * 10 + (state.WordText[at] - '0'));
  }
  state.Jobs = jobs != 0 ? jobs : std::clamp(state.platform.ProcessorCount(), 1, kMostJobs);
}

void CommandLineStep(MakeState& state) {
  state.WorkText = WithoutLeadingBlanksAndTabs(state.platform.CommandTail());
  if (state.WorkText.empty()) {
    UsageScreen(state);
    EndRun(state, ExitStatus::kSuccess);
  }

  state.WorkText = UpperCase(state.WorkText);
  state.LineText = state.WorkText;
  NextWord(state);

  DotSearch(state);
  if (state.HitPos != 0) {
    state.ScriptFile = state.WordText;
    state.SearchKey = ".ASM";
    KeywordSearch(state);
    if (state.HitPos != 0) state.CommentMark = state.SemicolonText;
  } else {
    state.ScriptFile = state.WordText + state.SourceExt;
  }

  NextWord(state);
  if (!state.WordText.empty()) ParseOptions(state);

  state.WorkText = state.ScriptFile;
  StampLookup(state);
  // Under /E a missing script counts as found but keeps stamp 0, so the run ends here too.
  if (state.LastStamp <= 0) EndRun(state, ExitStatus::kFailure);
}

}  // namespace velm
