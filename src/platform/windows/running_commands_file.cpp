#include "platform/parts/running_commands_file.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/parts/running_records.h"
#include "platform/windows/system_calls.h"

namespace velm {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

const std::wstring& FileName() {
  static const std::wstring kName(
      kRunningCommandsFile,
      kRunningCommandsFile + std::char_traits<char>::length(kRunningCommandsFile));
  return kName;
}

std::uint64_t Ticks(const FILETIME& time) {
  return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

// When the process started, as the system counts it; 0 when it cannot be
// asked.
std::uint64_t CreationOf(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return Ticks(created);
}

// Whether the process of the record is still the one recorded and has not
// ended.
bool StillRunning(const RunningRecord& record) {
  HANDLE process = system_calls.OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                            static_cast<DWORD>(record.process));
  if (process == nullptr) return false;
  const bool same = record.start == 0 || CreationOf(process) == record.start;
  const bool running = system_calls.WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  system_calls.CloseHandle(process);
  return same && running;
}

void WriteAt(HANDLE file, std::size_t slot, const std::string& text) {
  OVERLAPPED at{};
  const std::uint64_t offset = slot * kRunningRecordSize;
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD written = 0;
  system_calls.WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, &at);
}

}  // namespace

struct RunningCommandsFile::State {
  HANDLE file = INVALID_HANDLE_VALUE;
  bool unwritable = false;
  std::vector<bool> taken;  // by slot
};

RunningCommandsFile::RunningCommandsFile() : state_(std::make_unique<State>()) {}

RunningCommandsFile::~RunningCommandsFile() { Close(); }

int RunningCommandsFile::Add(std::uint64_t process) {
  State& state = *state_;
  if (state.file == INVALID_HANDLE_VALUE && !state.unwritable) {
    state.file = system_calls.CreateFileW(FileName().c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    state.unwritable = state.file == INVALID_HANDLE_VALUE;
  }
  std::size_t slot = 0;
  while (slot < state.taken.size() && state.taken[slot]) ++slot;
  if (slot == state.taken.size()) state.taken.push_back(false);
  state.taken[slot] = true;
  if (state.file != INVALID_HANDLE_VALUE) {
    std::uint64_t start = 0;
    HANDLE handle = system_calls.OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                             static_cast<DWORD>(process));
    if (handle != nullptr) {
      start = CreationOf(handle);
      system_calls.CloseHandle(handle);
    }
    WriteAt(state.file, slot, RunningRecordText({process, start}));
  }
  return static_cast<int>(slot);
}

void RunningCommandsFile::Remove(int slot) {
  State& state = *state_;
  if (slot < 0 || static_cast<std::size_t>(slot) >= state.taken.size()) return;
  state.taken[static_cast<std::size_t>(slot)] = false;
  if (state.file != INVALID_HANDLE_VALUE) {
    WriteAt(state.file, static_cast<std::size_t>(slot), FreeRunningSlotText());
  }
}

void RunningCommandsFile::Close() {
  State& state = *state_;
  if (state.file == INVALID_HANDLE_VALUE) return;
  system_calls.CloseHandle(state.file);
  state.file = INVALID_HANDLE_VALUE;
  system_calls.DeleteFileW(FileName().c_str());
}

bool CommandsOfAnEndedRunGoOn() {
  HANDLE file = system_calls.CreateFileW(FileName().c_str(), GENERIC_READ, kShareAll, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::string bytes(kLargestRunningCommandsFile, '\0');
  DWORD got = 0;
  if (!system_calls.ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr))
    got = 0;
  bytes.resize(got);
  system_calls.CloseHandle(file);
  for (const RunningRecord& record : ParseRunningRecords(bytes)) {
    if (StillRunning(record)) return true;
  }
  system_calls.DeleteFileW(FileName().c_str());
  return false;
}

}  // namespace velm
