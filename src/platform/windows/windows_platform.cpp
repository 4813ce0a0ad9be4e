/*
 * Carries out the platform's calls on Windows, mostly by handing each to the console, input,
 * output or started-command member, or to a free function for work that needs no state kept here.
 * Names and paths are UTF-8 in velm and UTF-16 at the system. Console text may still be pending in
 * console_, so it is flushed before a key poll, a wait, a command run to its end, and the exit.
 */
#include "platform/windows/windows_platform.h"

#include <windows.h>

#include "platform/system.h"
#include "platform/tick_clock.h"
#include "platform/windows/console_events.h"
#include "platform/windows/find_entry.h"
#include "platform/windows/folder_lock.h"
#include "platform/windows/key_poll.h"
#include "platform/windows/replaced_file.h"
#include "platform/windows/run_command.h"
#include "platform/windows/stdout_buffer.h"
#include "platform/windows/whole_file.h"
#include "platform/windows/wide_text.h"

namespace velm {

void WriteStandardOutput(std::string_view text) {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode succeeds only for a console handle, so its result tells a console from a file
  // or pipe; the mode itself is not used.
  StdoutBuffer(handle, GetConsoleMode(handle, &mode) != 0).Append(text);
}

WindowsPlatform::WindowsPlatform() {
  InstallConsoleEventHandler();
  WatchConsoleInput(GetStdHandle(STD_INPUT_HANDLE));
}

// A count of milliseconds since the system started, with no midnight wrap.
Ticks WindowsPlatform::TickCount() {
  const ULONGLONG milliseconds = GetTickCount64();
  // Whole seconds and the remainder in nanoseconds: 12345 ms becomes 12 and 345000000.
  return TicksFromClock(static_cast<std::int64_t>(milliseconds / 1000),
                        static_cast<std::int64_t>(milliseconds % 1000) * 1000000);
}

void WindowsPlatform::WriteText(std::string_view text) { console_.WriteText(text); }

void WindowsPlatform::WriteBytes(std::string_view bytes) { console_.WriteBytes(bytes); }

void WindowsPlatform::ClearScreen() { console_.ClearScreen(); }

void WindowsPlatform::ScreenWrite(int row, int column, int attribute, std::string_view text) {
  console_.ScreenWrite(row, column, attribute, text);
}

void WindowsPlatform::SetCursor(int row, int column) { console_.SetCursor(row, column); }

void WindowsPlatform::WriteAtCursor(std::string_view text, int attribute) {
  console_.WriteAtCursor(text, attribute);
}

void WindowsPlatform::ShowProgress(std::string_view text) { console_.ShowProgress(text); }

void WindowsPlatform::EraseProgress() { console_.EraseProgress(); }

int WindowsPlatform::KeyPoll() {
  // What was written shows before velm looks for a key.
  console_.Flush();
  return PollConsoleKey(GetStdHandle(STD_INPUT_HANDLE));
}

FileLookup WindowsPlatform::FindEntry(const std::string& name) { return FindEntryOnDisk(name); }

FileRead WindowsPlatform::ReadFile(const std::string& name, const FilePieces& take) {
  return ReadFileInPieces(name, take);
}

bool WindowsPlatform::OpenInputFile(const std::string& name) {
  const Location location = LocateEntry(name);
  if (!location.entry) {
    // A failed lookup also closes the file opened before, so later reads cannot go on in it.
    input_.Close();
    return false;
  }
  return input_.Open(location.entry->path);
}

int WindowsPlatform::ReadInput(char* buffer, int count) { return input_.Read(buffer, count); }

bool WindowsPlatform::CreateOutputFile(const std::string& name) {
  // The output file is told which input was opened last, so this call depends on the OpenInputFile
  // before it.
  return output_.Create(name, input_.LastOpened());
}

bool WindowsPlatform::WriteOutput(std::string_view bytes) { return output_.Write(bytes); }

void WindowsPlatform::CloseInputFile() { input_.Close(); }

bool WindowsPlatform::CloseOutputFile() { return output_.Close(); }

void WindowsPlatform::RemoveOutputFile(const std::string& name) { output_.Delete(name); }

bool WindowsPlatform::WriteFileAtomically(const std::string& name, std::string_view bytes) {
  return ReplaceFileAtomically(name, bytes);
}

std::string WindowsPlatform::CurrentDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
  // A buffer that is too small yields the size needed, terminator included; one that suffices
  // yields the length without it. For a path of 300 characters the first call returns 301, the
  // second 300, and the last resize drops the terminator. A failed call returns 0, which ends as
  // an empty string.
  if (length > path.size()) {
    path.resize(length);
    length = GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
  }
  path.resize(length);
  return Utf8FromWide(path);
}

Files::FolderLock WindowsPlatform::LockFolder(int wait_ms) {
  // What velm has written shows while it waits.
  console_.Flush();
  return LockCurrentFolder(wait_ms);
}

CommandOutcome WindowsPlatform::RunCommand(const std::string& command) {
  // The command's output must come after everything velm wrote before it.
  console_.Flush();
  return RunInterpreter(command);
}

CommandId WindowsPlatform::StartCommand(const std::string& command) {
  return started_.Start(command);
}

std::optional<FinishedCommand> WindowsPlatform::WaitForCommand(int timeout_ms) {
  // What velm has written shows while it waits.
  console_.Flush();
  return started_.WaitForNext(timeout_ms);
}

void WindowsPlatform::InterruptCommands() { started_.InterruptAll(); }

bool WindowsPlatform::InterruptReceived() { return started_.InterruptReceived(); }

int WindowsPlatform::ProcessorCount() {
  const DWORD active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  // The system reports 0 on failure; callers still get at least one processor.
  return active > 0 ? static_cast<int>(active) : 1;
}

std::string WindowsPlatform::InterpreterName() { return InterpreterPath(); }

void WindowsPlatform::Exit(ExitStatus status) {
  // ExitProcess does not unwind the stack, so no destructor of a local object runs after it: the
  // output must be discarded and pending console text flushed here first.
  output_.Discard();
  console_.Flush();
  ExitProcess(static_cast<UINT>(status));
}

}  // namespace velm
