#include "platform/posix/running_commands_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/parts/running_records.h"
#include "platform/posix/process_table.h"
#include "platform/posix/system_calls.h"

namespace velm {

namespace {

// Whether the process of the record is still the one recorded and has not
// ended. Where the system keeps no table of processes, its id alone tells.
bool StillRunning(const RunningRecord& record) {
  const auto pid = static_cast<pid_t>(record.process);
  if (const std::optional<ProcessEntry> entry = ReadProcessEntry(pid)) {
    return entry->state != 'Z' && (record.start == 0 || entry->start == record.start);
  }
  if (ReadProcessEntry(getpid())) return false;
  return system_calls.kill(pid, 0) == 0 || errno == EPERM;
}

// Set while this run's file exists. Process-wide, not the file's own: the
// signal handler that ends velm removes the file through it.
volatile sig_atomic_t file_made = 0;

}  // namespace

void RemoveRunningCommandsFile() {
  if (file_made) system_calls.unlink(kRunningCommandsFile);
  file_made = 0;
}

struct RunningCommandsFile::State {
  int fd = -1;
  bool unwritable = false;
  std::vector<bool> taken;  // by slot
};

RunningCommandsFile::RunningCommandsFile() : state_(std::make_unique<State>()) {}

RunningCommandsFile::~RunningCommandsFile() { Close(); }

int RunningCommandsFile::Add(std::uint64_t process) {
  State& state = *state_;
  if (state.fd < 0 && !state.unwritable) {
    state.fd = system_calls.open(kRunningCommandsFile,
                                 O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    state.unwritable = state.fd < 0;
    file_made = state.fd >= 0;
  }
  std::size_t slot = 0;
  while (slot < state.taken.size() && state.taken[slot]) ++slot;
  if (slot == state.taken.size()) state.taken.push_back(false);
  state.taken[slot] = true;
  if (state.fd >= 0) {
    const std::optional<ProcessEntry> entry = ReadProcessEntry(static_cast<pid_t>(process));
    const std::string text = RunningRecordText({process, entry ? entry->start : 0});
    system_calls.pwrite(state.fd, text.data(), text.size(),
                        static_cast<off_t>(slot * kRunningRecordSize));
  }
  return static_cast<int>(slot);
}

void RunningCommandsFile::Remove(int slot) {
  State& state = *state_;
  if (slot < 0 || static_cast<std::size_t>(slot) >= state.taken.size()) return;
  state.taken[static_cast<std::size_t>(slot)] = false;
  if (state.fd < 0) return;
  const std::string text = FreeRunningSlotText();
  system_calls.pwrite(state.fd, text.data(), text.size(),
                      static_cast<off_t>(static_cast<std::size_t>(slot) * kRunningRecordSize));
}

void RunningCommandsFile::Close() {
  State& state = *state_;
  if (state.fd < 0) return;
  system_calls.close(state.fd);
  state.fd = -1;
  RemoveRunningCommandsFile();
}

bool CommandsOfAnEndedRunGoOn() {
  const int fd =
      system_calls.open(kRunningCommandsFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return false;
  struct stat status {};
  std::string bytes;
  if (system_calls.fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
      static_cast<std::size_t>(status.st_size) <= kLargestRunningCommandsFile) {
    bytes.resize(static_cast<std::size_t>(status.st_size));
    const ssize_t got = system_calls.pread(fd, bytes.data(), bytes.size(), 0);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  }
  system_calls.close(fd);
  for (const RunningRecord& record : ParseRunningRecords(bytes)) {
    if (StillRunning(record)) return true;
  }
  if (S_ISREG(status.st_mode)) system_calls.unlink(kRunningCommandsFile);
  return false;
}

}  // namespace velm
