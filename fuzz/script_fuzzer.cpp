// Feeds arbitrary bytes to the line reader and the parser as the script
// file, then runs the compile and link stages on whatever was parsed, on the
// fake platform. Besides the sanitizers it checks what must hold on every
// path: the counts of a parsed script add up, every end of the run is a
// failure end, the response file never outlives the link stage, a dry run
// runs no command, and the search for the opening line sees every line as
// the whole-line reader does.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "build/compile_stage.h"
#include "build/link_stage.h"
#include "driver/make_state.h"
#include "fake/fake_platform.h"
#include "script/line_reader.h"
#include "script/parser.h"
#include "script/text_routines.h"

namespace {

using velm::ExitCalled;
using velm::FakePlatform;
using velm::MakeState;

// The options come from a hash of the input, so the input stays a plain
// script and a crash still reproduces from its file alone.
std::uint32_t Hash(const std::uint8_t* data, std::size_t size) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

void Require(bool holds) {
  if (!holds) std::abort();
}

void CheckParsed(const MakeState& state) {
  Require(state.EntryCount >= 0 && state.EntryCount <= state.MaxEntry);
  Require(state.SourceCount + state.ObjectCount + state.LibraryCount == state.EntryCount);
  Require(state.SectionCount >= 0 && state.SectionCount <= 2);
}

// Reads the file to its end line by line, the search beside the whole-line
// reader, and requires the same lines, ends and keyword hits from both.
void CheckOpeningLineSearch(const std::string& bytes) {
  constexpr std::string_view kKey = "BEGIN MAKE";
  FakePlatform whole_fake;
  FakePlatform search_fake;
  for (FakePlatform* fake : {&whole_fake, &search_fake}) {
    fake->AddFile("PROG.BAS", bytes, FakePlatform::MakeStamp(1992, 4, 12, 9, 0, 0));
  }
  MakeState whole(whole_fake);
  MakeState search(search_fake);
  for (MakeState* state : {&whole, &search}) {
    state->WorkText = "PROG.BAS";
    velm::OpenScript(*state);
  }
  do {
    velm::ReadPhysicalLine(whole);
    const bool whole_holds_key = velm::FindKeyword(whole.LineText, kKey) != 0;
    Require(velm::SearchPhysicalLine(search, kKey) == whole_holds_key);
    Require(search.AtEndOfFile == whole.AtEndOfFile);
    Require(search.LineNumber == whole.LineNumber);
  } while (!whole.AtEndOfFile);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckOpeningLineSearch(bytes);

  FakePlatform fake;
  fake.plain_mode = true;
  const std::string script_file = "PROG.BAS";
  fake.AddFile(script_file, bytes, FakePlatform::MakeStamp(1992, 4, 12, 9, 0, 0));

  MakeState state(fake);
  velm::StartUp(state);
  state.ScriptFile = script_file;
  state.WorkText = script_file;
  const std::uint32_t options = Hash(data, size);
  if ((options & 1u) != 0) state.CommentMark = ";";
  state.ForceAll = (options & 2u) != 0 ? 1 : 0;
  state.ShortCompileForm = (options & 4u) != 0 ? 1 : 0;
  state.MapFile = (options & 8u) != 0 ? 1 : 0;
  // Most runs take missing files as old, so the stages run past the check
  // for missing files.
  state.MissingAsOld = (options & 0x30u) != 0 ? 1 : 0;
  state.CompileOnly = (options & 0x40u) != 0 ? 1 : 0;
  state.LinkOnly = (options & 0x80u) != 0 ? 1 : 0;
  state.ShowReasons = (options & 0x100u) != 0 ? 1 : 0;
  state.DryRun = (options & 0x200u) != 0 ? 1 : 0;
  // One to four compiles at once, as /J asks.
  state.Jobs = 1 + static_cast<int>((options >> 10) & 3u);

  try {
    velm::ParseScript(state);
    CheckParsed(state);
    velm::CompileStage(state);
    velm::LinkStage(state);
  } catch (const ExitCalled& exit) {
    Require(exit.status == 1);
  }
  Require(fake.files.count("VELM.RSP") == 0);
  // A dry run runs nothing.
  if (state.DryRun != 0) Require(fake.runs.empty());
  return 0;
}
