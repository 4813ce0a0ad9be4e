// Feeds arbitrary bytes as the script file to whole runs on the fakes:
// through the line reader, the parser, the rebuild decisions and the build
// stages. Besides the sanitizers it checks what must hold on every path:
// every entry of a script read was looked up once, as it was read; a run
// ends in its completion report exactly when its exit status is success;
// the response file never outlives the link stage; a dry run runs no
// command; and the search for the opening line, line by line and in bulk,
// sees every line as the whole-line reader does.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/text_routines.h"
#include "core/options.h"
#include "fake/fake_files.h"
#include "fake/fake_run.h"
#include "script/line_reader.h"
#include "unit/fake_make.h"

namespace {

using velm::FakeFiles;
using velm::FakeMake;
using velm::FakeRun;
using velm::OrStop;
using velm::Script;

const velm::FileStamp kScriptStamp = FakeFiles::MakeStamp(1992, 4, 12, 9, 0, 0);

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

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The command tail: the script's name, which decides the comment mark, and
// an options word of the hash's bits.
std::string CommandTail(std::uint32_t bits) {
  std::string tail = (bits & 1u) != 0 ? "PROG.ASM " : "PROG.BAS ";
  if ((bits & 2u) != 0) tail += "/F";
  if ((bits & 4u) != 0) tail += "/2";
  if ((bits & 8u) != 0) tail += "/M";
  // Most runs take missing files as old, so the stages run past the check
  // for missing files.
  if ((bits & 0x30u) != 0) tail += "/E";
  if ((bits & 0x40u) != 0) tail += "/C";
  if ((bits & 0x80u) != 0) tail += "/L";
  if ((bits & 0x100u) != 0) tail += "/W";
  if ((bits & 0x200u) != 0) tail += "/N";
  // One to four compiles at once.
  tail += "/J" + std::to_string(1 + ((bits >> 10) & 3u));
  return tail;
}

// Reads the file to its end line by line, the search beside the whole-line
// reader, and requires the same lines, ends and keyword hits from both.
void CheckOpeningLineSearch(const std::string& bytes, const velm::Options& options) {
  constexpr std::string_view kKey = "BEGIN MAKE";
  FakeFiles whole_files;
  FakeFiles search_files;
  for (FakeFiles* files : {&whole_files, &search_files}) {
    files->AddFile(options.script_file, bytes, kScriptStamp);
  }
  velm::ScriptReader whole(whole_files, options.script_file, options.comment_mark);
  velm::ScriptReader search(search_files, options.script_file, options.comment_mark);
  Require(!whole.Open() && !search.Open());
  do {
    OrStop<std::string> line = whole.ReadPhysicalLine();
    OrStop<bool> holds_key = search.SearchPhysicalLine(kKey);
    Require(!line.stopped() && !holds_key.stopped());
    Require(*holds_key == (velm::FindKeyword(*line, kKey) != 0));
    Require(search.AtEndOfFile() == whole.AtEndOfFile());
    Require(search.LineNumber() == whole.LineNumber());
  } while (!whole.AtEndOfFile());
}

// Searches the file for the key to its end, one line read after each
// search, in bulk beside the whole-line reader: both must stop at the same
// lines, with the same ends and numbers, and read the same line after each.
// The file comes in reads of at most most_read bytes (all asked for when 0),
// so the reader's window ends in every place.
void CheckBulkSearch(const std::string& bytes, const velm::Options& options, int most_read) {
  constexpr std::string_view kKey = "BEGIN MAKE";
  FakeFiles whole_files;
  FakeFiles bulk_files;
  for (FakeFiles* files : {&whole_files, &bulk_files}) {
    files->AddFile(options.script_file, bytes, kScriptStamp);
  }
  bulk_files.most_input_read = most_read;
  velm::ScriptReader whole(whole_files, options.script_file, options.comment_mark);
  velm::ScriptReader bulk(bulk_files, options.script_file, options.comment_mark);
  Require(!whole.Open() && !bulk.Open());
  for (;;) {
    bool holds_key = false;
    do {
      OrStop<std::string> line = whole.ReadPhysicalLine();
      Require(!line.stopped());
      holds_key = velm::FindKeyword(*line, kKey) != 0;
    } while (!holds_key && !whole.AtEndOfFile());
    OrStop<bool> found = bulk.FindLineHolding(kKey);
    Require(!found.stopped() && *found == holds_key);
    Require(bulk.AtEndOfFile() == whole.AtEndOfFile());
    Require(bulk.LineNumber() == whole.LineNumber());
    if (whole.AtEndOfFile()) return;
    OrStop<std::string> whole_next = whole.ReadPhysicalLine();
    OrStop<std::string> bulk_next = bulk.ReadPhysicalLine();
    Require(!whole_next.stopped() && !bulk_next.stopped() && *whole_next == *bulk_next);
    Require(bulk.AtEndOfFile() == whole.AtEndOfFile());
    if (whole.AtEndOfFile()) return;
  }
}

// Every source, object and library entry is looked up once as it is read,
// then the executable, and the main module's object when the executable is
// missing.
void CheckLookupsOfTheScript(const std::string& bytes, const velm::Options& options) {
  FakeMake make(options.script_file);
  make.options = options;
  make.run.files.AddFile(options.script_file, bytes, kScriptStamp);
  OrStop<Script> script = make.Read();
  if (script.stopped()) return;
  const std::size_t entries =
      script->modules.size() + script->objects.size() + script->libraries.size();
  const std::size_t reference_lookups = script->exe_time.stamp != 0 ? 1 : 2;
  Require(make.run.files.lookups.size() == entries + reference_lookups);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string tail = CommandTail(Hash(data, size));
  const std::optional<velm::Options> options =
      velm::ReadOptions(tail, std::nullopt, [] { return 4; });
  Require(options.has_value());
  CheckOpeningLineSearch(bytes, *options);
  CheckBulkSearch(bytes, *options, static_cast<int>(Hash(data, size) >> 26));
  CheckLookupsOfTheScript(bytes, *options);

  FakeRun run;
  run.console.plain_mode = true;
  run.files.AddFile(options->script_file, bytes, kScriptStamp);
  run.command_tail = tail;
  const int status = run.Make();

  const std::string report =
      std::string(options->dry_run ? "\r\n Dry run completed:  " : "\r\n Make completed:  ") +
      "0 seconds.\r\n\r\n";
  Require((status == 0) == EndsWith(run.console.plain_output, report));
  Require(run.files.files.count("VELM.RSP") == 0);
  // A dry run runs nothing.
  if (options->dry_run) Require(run.commands.runs.empty());
  return 0;
}
