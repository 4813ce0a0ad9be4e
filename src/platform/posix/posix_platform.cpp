#include "platform/posix/posix_platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/system.h"
#include "platform/posix/broken_pipe.h"
#include "platform/posix/find_entry.h"
#include "platform/posix/folder_lock.h"
#include "platform/posix/key_poll.h"
#include "platform/posix/replaced_file.h"
#include "platform/posix/run_command.h"
#include "platform/posix/stdout_buffer.h"
#include "platform/posix/whole_file.h"
#include "platform/tick_clock.h"

namespace velm {

void WriteStandardOutput(std::string_view text) { StdoutBuffer(STDOUT_FILENO).Append(text); }

PosixPlatform::PosixPlatform() { IgnoreBrokenPipes(); }

// The monotonic clock has no midnight wrap.
Ticks PosixPlatform::TickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return TicksFromClock(now.tv_sec, now.tv_nsec);
}

void PosixPlatform::WriteText(std::string_view text) { console_.WriteText(text); }

void PosixPlatform::WriteBytes(std::string_view bytes) { console_.WriteBytes(bytes); }

void PosixPlatform::ClearScreen() { console_.ClearScreen(); }

void PosixPlatform::ScreenWrite(int row, int column, int attribute,
                                std::string_view text) {
  console_.ScreenWrite(row, column, attribute, text);
}

void PosixPlatform::SetCursor(int row, int column) {
  console_.SetCursor(row, column);
}

void PosixPlatform::WriteAtCursor(std::string_view text, int attribute) {
  console_.WriteAtCursor(text, attribute);
}

void PosixPlatform::ShowProgress(std::string_view text) { console_.ShowProgress(text); }

void PosixPlatform::EraseProgress() { console_.EraseProgress(); }

int PosixPlatform::KeyPoll() {
  // What was written shows before velm looks for a key.
  console_.Flush();
  // Polled after every module: a run without a keyboard asks only once.
  if (keyboard_ == KeyboardState::kUnknown) {
    keyboard_ = isatty(STDIN_FILENO) == 1 ? KeyboardState::kTerminal : KeyboardState::kNone;
  }
  return keyboard_ == KeyboardState::kTerminal ? PollKey(STDIN_FILENO) : 0;
}

FileLookup PosixPlatform::FindEntry(const std::string& name) {
  return FindEntryOnDisk(name, listings_);
}

FileRead PosixPlatform::ReadFile(const std::string& name, const FilePieces& take) {
  return ReadFileInPieces(name, listings_, take);
}

bool PosixPlatform::OpenInputFile(const std::string& name) {
  const Location location = LocateEntry(name, listings_);
  // A device or FIFO is not even opened: some act on open.
  if (!location.entry || !S_ISREG(location.entry->status.st_mode)) {
    input_.Close();
    return false;
  }
  return input_.Open(location.entry->path);
}

int PosixPlatform::ReadInput(char* buffer, int count) {
  return input_.Read(buffer, count);
}

bool PosixPlatform::CreateOutputFile(const std::string& name) {
  // The new entry must not be missing from a listing kept from before.
  listings_.MarkStale();
  return output_.Create(name, input_.Identity());
}

bool PosixPlatform::WriteOutput(std::string_view bytes) {
  return output_.Write(bytes);
}

void PosixPlatform::CloseInputFile() { input_.Close(); }

bool PosixPlatform::CloseOutputFile() { return output_.Close(); }

void PosixPlatform::RemoveOutputFile(const std::string& name) {
  listings_.MarkStale();
  output_.Delete(name);
}

bool PosixPlatform::WriteFileAtomically(const std::string& name, std::string_view bytes) {
  listings_.MarkStale();
  return ReplaceFileAtomically(name, bytes);
}

std::string PosixPlatform::CurrentDirectory() {
  std::string path(256, '\0');
  while (getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    path.resize(path.size() * 2);
  }
  path.resize(path.find('\0'));
  return path;
}

Files::FolderLock PosixPlatform::LockFolder(int wait_ms) {
  // What velm has written shows while it waits.
  console_.Flush();
  return LockCurrentFolder(wait_ms);
}

CommandOutcome PosixPlatform::RunCommand(const std::string& command) {
  // The command's output must come after everything velm wrote before it.
  console_.Flush();
  const CommandOutcome outcome = RunInterpreter(command);
  // A command may create, rename or remove files: what was read before it
  // no longer tells that a name is missing.
  listings_.MarkStale();
  return outcome;
}

CommandId PosixPlatform::StartCommand(const std::string& command) {
  listings_.MarkStale();
  return started_.Start(command);
}

std::optional<FinishedCommand> PosixPlatform::WaitForCommand(int timeout_ms) {
  // What velm has written shows while it waits.
  console_.Flush();
  std::optional<FinishedCommand> finished = started_.WaitForNext(timeout_ms);
  // What a command has done shows in every lookup after it ended.
  if (finished) listings_.MarkStale();
  return finished;
}

void PosixPlatform::InterruptCommands() { started_.InterruptAll(); }

bool PosixPlatform::InterruptReceived() { return started_.InterruptReceived(); }

int PosixPlatform::ProcessorCount() {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

std::string PosixPlatform::InterpreterName() { return InterpreterPath(); }

void PosixPlatform::Exit(ExitStatus status) {
  output_.Discard();
  console_.Flush();
  _exit(static_cast<int>(status));
}

}  // namespace velm
