#include "driver/command_line.h"

#include <array>
#include <string_view>

#include "console/usage_screen.h"
#include "depend/stamps.h"
#include "script/text_routines.h"

namespace velm {

namespace {

// Spelled the POSIX way, these ask for the usage screen too.
constexpr std::string_view kHelpArgument = "--help";

std::string WithoutLeadingBlanksAndTabs(const std::string& text) {
  const std::string::size_type first = text.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

void ParseOptions(MakeState& state) {
  const std::array<std::string_view, 6> options = {"/F", "/2", "/M",
                                                   "/E", "/C", "/L"};
  const std::array<int*, 6> fields = {
      &state.ForceAll,     &state.ShortCompileForm, &state.MapFile,
      &state.MissingAsOld, &state.CompileOnly,      &state.LinkOnly};
  for (state.LoopIndex = 1; state.LoopIndex <= 6; ++state.LoopIndex) {
    const int slot = state.LoopIndex - 1;
    *fields[slot] = FindText(state.WordText, options[slot], 1);
  }
}

void CommandLineStep(MakeState& state) {
  state.WorkText = WithoutLeadingBlanksAndTabs(state.platform.CommandTail());
  if (state.WorkText.empty() || state.WorkText == kHelpArgument) {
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
  if (state.LastStamp <= 0) EndRun(state, ExitStatus::kFailure);
}

}  // namespace velm
