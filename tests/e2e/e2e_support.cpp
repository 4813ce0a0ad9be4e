/*
 * Runs programs for the tests and checks what they leave behind, in files and in processes.
 * RunProgram passes its options to the shared process runner and returns a RunResult, which Ending
 * and WithSecondsMasked turn into text that a test can compare exactly. A test takes one snapshot
 * of a directory before a run and one after it, and SnapshotDifferences lists what changed.
 * Process groups are looked up in /proc, so that part needs Linux. File times given as text are
 * read in the process's time zone, so UseUtcLocalTime has to come before them where a test relies
 * on UTC.
 */
#include "e2e/e2e_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "common/process_runner.h"

namespace velm::e2e {

namespace {

// A file that cannot be opened gives an empty string, not an error; LiveProcessesOfGroup counts on
// this for processes that end while it looks.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string KindName(EntryState::Kind kind) {
  switch (kind) {
    case EntryState::Kind::kFile:
      return "file";
    case EntryState::Kind::kDirectory:
      return "directory";
    case EntryState::Kind::kSymlink:
      return "symbolic link";
    case EntryState::Kind::kOther:
      break;
  }
  return "other";
}

}  // namespace

void UseUtcLocalTime() {
  // Replaces a TZ that is already set, for the whole process; tzset makes the C library take up
  // the new value.
  setenv("TZ", "UTC", 1);
  tzset();
}

void SetModificationTime(const std::string& path, const std::string& local_time) {
  std::tm fields{};
  if (std::sscanf(local_time.c_str(), "%d-%d-%d %d:%d:%d", &fields.tm_year, &fields.tm_mon,
                  &fields.tm_mday, &fields.tm_hour, &fields.tm_min, &fields.tm_sec) != 6) {
    throw std::invalid_argument("not a time: " + local_time);
  }
  // struct tm counts years from 1900 and months from 0, so 2026-01-01 becomes year 126, month 0.
  // With tm_isdst at -1, mktime itself finds out whether summer time applies.
  fields.tm_year -= 1900;
  fields.tm_mon -= 1;
  fields.tm_isdst = -1;
  SetModificationTime(path, std::mktime(&fields));
}

void TouchNow(const std::string& path) {
  // UTIME_NOW in the nanoseconds field makes the kernel use its own current time and ignore the
  // seconds; the two entries are access and modification time.
  const struct timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
  if (utimensat(AT_FDCWD, path.c_str(), now, 0) != 0) {
    throw std::runtime_error("utimensat " + path);
  }
}

void CopyExample(const std::string& directory) {
  MakeDirectory(directory + "/util");
  for (const char* name : {"main.c", "greet.c", "greet.h", "util/text.c", "util/text.h"}) {
    std::filesystem::copy_file(std::string(VELM_SOURCE_DIR) + "/examples/greeter/" + name,
                               directory + "/" + name);
    // One fixed time for all sources, so that their ages do not depend on when the tree was
    // checked out or copied.
    SetModificationTime(directory + "/" + name, "2026-01-01 10:00:00");
  }
}

RunResult RunProgram(const std::string& program, const RunOptions& options) {
  test_support::Launch launch;
  launch.file = program;
  // argv[0] is the last part of the path: "/bin/sh" gives "sh". Without a slash, npos + 1 wraps to
  // 0 and the whole name is kept.
  launch.argv = {program.substr(program.rfind('/') + 1)};
  launch.argv.insert(launch.argv.end(), options.arguments.begin(), options.arguments.end());
  launch.environment = options.environment;
  launch.working_directory = options.working_directory;
  launch.pid_file = options.pid_file;
  launch.error_apart = options.error_apart;
  launch.timeout = std::chrono::seconds(options.timeout_seconds);
  const test_support::ProcessResult ended = test_support::RunProcess(launch);

  RunResult result;
  result.output = ended.output;
  result.timed_out = ended.timed_out;
  result.exited = ended.Exited();
  result.exit_status = ended.ExitStatus();
  result.signal = ended.Signal();
  return result;
}

std::string Ending(const RunResult& result) {
  // Tested first, so that a run stopped for its time is told as such, whatever status or signal
  // came with it.
  if (result.timed_out) return "timed out";
  if (result.exited) return "exit " + std::to_string(result.exit_status);
  return "signal " + std::to_string(result.signal);
}

std::string WithSecondsMasked(const std::string& output) {
  // The two blanks after the colon belong to the match: "Make completed:  12 seconds." becomes
  // "Make completed:  # seconds."
  static const std::regex kSeconds("(Make|Dry run) completed:  [0-9]+ seconds\\.");
  return std::regex_replace(output, kSeconds, "$1 completed:  # seconds.");
}

std::vector<int> LiveProcessesOfGroup(int group) {
  std::vector<int> live;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // "pid (command) state ppid pgrp ...": the command may hold blanks and
    // parentheses, so the fields are counted from the last ")".
    const std::string stat = ReadAll(entry.path().string() + "/stat");
    const std::string::size_type close = stat.rfind(')');
    // No ")" means that the stat file could not be read, as when the process ended after the
    // directory was listed.
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 1));
    char state = 0;
    int parent = 0;
    int process_group = 0;
    if (!(fields >> state >> parent >> process_group)) continue;
    // A zombie has already ended and only waits for its parent to collect it, so it does not count
    // as live.
    if (process_group == group && state != 'Z' && state != 'X') live.push_back(std::stoi(name));
  }
  return live;
}

// Polls until the groups are empty or ten seconds have passed. Processes still there are killed
// but returned all the same, so the test can fail on them without leaving them running. Group
// numbers must be above 1, since kill reads 0 as the caller's own group and -1 as every process it
// may signal.
std::vector<int> SurvivorsOfGroups(const std::vector<int>& groups) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::vector<int> survivors;
  std::vector<int> groups_alive;
  for (;;) {
    survivors.clear();
    groups_alive.clear();
    for (int group : groups) {
      const std::vector<int> live = LiveProcessesOfGroup(group);
      survivors.insert(survivors.end(), live.begin(), live.end());
      if (!live.empty()) groups_alive.push_back(group);
    }
    if (survivors.empty() || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Only groups seen alive in the last pass are signalled, as the number of a group that is gone
  // may be in use again.
  for (int group : groups_alive) kill(-group, SIGKILL);
  return survivors;
}

Snapshot TakeSnapshot(const std::string& directory) {
  Snapshot snapshot;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    const std::string path = entry.path().string();
    struct stat info;
    // lstat describes a symbolic link itself, not its target, so a link turned to another place
    // shows up as changed content.
    if (lstat(path.c_str(), &info) != 0) {
      throw std::system_error(errno, std::generic_category(), "lstat " + path);
    }
    EntryState state;
    state.mtime_ns =
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    if (S_ISREG(info.st_mode)) {
      state.kind = EntryState::Kind::kFile;
      state.content = ReadAll(path);
    } else if (S_ISLNK(info.st_mode)) {
      state.kind = EntryState::Kind::kSymlink;
      state.content = std::filesystem::read_symlink(entry.path()).string();
    } else if (S_ISDIR(info.st_mode)) {
      state.kind = EntryState::Kind::kDirectory;
      // A directory's time moves whenever an entry is made or deleted in it, so it is left out of
      // the comparison; a file both created and deleted between two snapshots therefore goes
      // unnoticed.
      state.mtime_ns = 0;
    }
    snapshot[std::filesystem::relative(entry.path(), directory).string()] = state;
  }
  return snapshot;
}

// Gives at most one line for a path, the first that applies of removal, kind, content and time: a
// rewritten file is told as "content changed" even if its time moved too.
std::vector<std::string> SnapshotDifferences(const Snapshot& before, const Snapshot& after) {
  std::vector<std::string> differences;
  for (const auto& [path, state] : before) {
    const auto found = after.find(path);
    if (found == after.end()) {
      differences.push_back(path + ": removed");
    } else if (found->second.kind != state.kind) {
      differences.push_back(path + ": was a " + KindName(state.kind) + ", now a " +
                            KindName(found->second.kind));
    } else if (found->second.content != state.content) {
      differences.push_back(path + ": content changed");
    } else if (found->second.mtime_ns != state.mtime_ns) {
      differences.push_back(path + ": modification time changed");
    }
  }
  for (const auto& [path, state] : after) {
    if (before.find(path) == before.end()) differences.push_back(path + ": appeared");
  }
  return differences;
}

}  // namespace velm::e2e
