#pragma once

// Helpers for running the real velm binary: temporary directories, files
// with exact bytes and times, a child process with captured output, and a
// snapshot of a directory to prove what a run left alone.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/blocks.h"
#include "common/files.h"
#include "common/scripts.h"
#include "common/temp_dir.h"

namespace velm::e2e {

using test_support::EntryExists;
using test_support::MakeDirectory;
using test_support::ReadFile;
using test_support::ReadLines;
using test_support::SetModificationTime;
using test_support::TempDir;
using test_support::WriteFile;

// What velm writes around the commands it runs, as every suite expects it.
using test_blocks::CompileBlock;
using test_blocks::CompileBlockStart;
using test_blocks::FatalStopLine;
using test_blocks::LinkBlock;

using test_scripts::CrLfLines;

// Local time is UTC in the tests and in every child they start, so a time
// written as text is the same instant for both.
void UseUtcLocalTime();

// "YYYY-MM-DD HH:MM:SS" in local time, whole seconds. Stamps have two-second
// resolution, so 10:00:00 and 10:00:01 give the same stamp.
void SetModificationTime(const std::string& path, const std::string& local_time);
// Dates the file now, to the nanosecond, as an editor's save does: newer
// than what was built before, older than what is built after. (Built files
// keep the times their tools gave them: velm's log knows them so.)
void TouchNow(const std::string& path);

// The bundled example's files (examples/greeter), copied into the
// directory and dated 2026-01-01 10:00:00.
void CopyExample(const std::string& directory);

struct RunOptions {
  std::vector<std::string> arguments;  // after the program name
  std::string working_directory;
  std::vector<std::string> environment;  // "NAME=value", nothing else
  int timeout_seconds = 30;
  // When set, the child writes its process id there before it starts the
  // program, so a tool it runs can send it a signal.
  std::string pid_file;
  // Standard error is kept apart: output holds standard output alone.
  bool error_apart = false;
};

struct RunResult {
  std::string output;  // standard output and error as written
  bool exited = false;
  int exit_status = -1;
  int signal = 0;  // the signal that ended the program, 0 when it exited
  bool timed_out = false;
};

// Runs the program with standard input from /dev/null and standard output
// and error into one pipe, so it sees no terminal.
RunResult RunProgram(const std::string& program, const RunOptions& options);

// "exit N", "signal N" or "timed out": how the run ended, in one text.
std::string Ending(const RunResult& result);

// The completion report's seconds depend on the machine: the digits there
// become "#".
std::string WithSecondsMasked(const std::string& output);
// The reports that end a run, as WithSecondsMasked leaves them.
inline const std::string kCompletionReport = test_blocks::CompletionReport("#");
inline const std::string kDryRunReport = test_blocks::DryRunReport("#");

// The processes of a process group that have not ended (zombies have):
// their ids.
std::vector<int> LiveProcessesOfGroup(int group);
// Waits up to a few seconds for every process of the groups to end; gives
// the ids of those still alive, which it then kills.
std::vector<int> SurvivorsOfGroups(const std::vector<int>& groups);

// What a directory entry is: kind, bytes, modification time, link target.
struct EntryState {
  enum class Kind { kFile, kDirectory, kSymlink, kOther };
  Kind kind = Kind::kOther;
  std::string content;     // file bytes, or the link's target
  long long mtime_ns = 0;  // files and links; directories change with use
  bool operator==(const EntryState&) const = default;
};
using Snapshot = std::map<std::string, EntryState>;  // by relative path

Snapshot TakeSnapshot(const std::string& directory);
// One line per path that appeared, vanished or changed.
std::vector<std::string> SnapshotDifferences(const Snapshot& before, const Snapshot& after);

}  // namespace velm::e2e
