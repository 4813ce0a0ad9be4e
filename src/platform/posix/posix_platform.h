/*
 * Answers the console, file, command and clock interfaces of a run, mostly by passing calls on to
 * member objects that hold the state. Lookups and reads share one set of directory listings,
 * marked stale when an output file is created or removed, a file is replaced, or a command starts
 * or is seen to end. Console output is flushed before a key poll, a folder lock or a wait for a
 * command.
 */
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/commands.h"
#include "platform/console.h"
#include "platform/exit_status.h"
#include "platform/files.h"
#include "platform/posix/console_output.h"
#include "platform/posix/directory_listings.h"
#include "platform/posix/input_file.h"
#include "platform/posix/output_file.h"
#include "platform/posix/started_commands.h"

namespace velm {

// The platform of a real run on a POSIX system.
class PosixPlatform final : public Console, public Files, public Commands, public Clock {
 public:
  PosixPlatform();

  Ticks TickCount() override;

  void WriteText(std::string_view text) override;
  void WriteBytes(std::string_view bytes) override;
  void ClearScreen() override;
  void ScreenWrite(int row, int column, int attribute, std::string_view text) override;
  void SetCursor(int row, int column) override;
  void WriteAtCursor(std::string_view text, int attribute) override;
  void ShowProgress(std::string_view text) override;
  void EraseProgress() override;
  // Returns 0 without polling when standard input is not a terminal.
  int KeyPoll() override;

  FileLookup FindEntry(const std::string& name) override;
  FileRead ReadFile(const std::string& name, const FilePieces& take) override;
  bool OpenInputFile(const std::string& name) override;
  int ReadInput(char* buffer, int count) override;
  void CloseInputFile() override;
  // Hands over the identity of the current input, so the input must be opened first for an output
  // name leading to that same file to be refused.
  bool CreateOutputFile(const std::string& name) override;
  bool WriteOutput(std::string_view bytes) override;
  bool CloseOutputFile() override;
  void RemoveOutputFile(const std::string& name) override;
  bool WriteFileAtomically(const std::string& name, std::string_view bytes) override;
  // The buffer doubles while the path does not fit (256, 512, 1024); any other failure gives ".".
  std::string CurrentDirectory() override;
  FolderLock LockFolder(int wait_ms) override;

  CommandOutcome RunCommand(const std::string& command) override;
  CommandId StartCommand(const std::string& command) override;
  std::optional<FinishedCommand> WaitForCommand(int timeout_ms) override;
  void InterruptCommands() override;
  bool InterruptReceived() override;
  int ProcessorCount() override;
  std::string InterpreterName() override;

  // Flushes output and ends the process.
  [[noreturn]] void Exit(ExitStatus status);

 private:
  // Whether standard input is a terminal, asked at the first key poll.
  enum class KeyboardState { kUnknown, kTerminal, kNone };

  ConsoleOutput console_;
  KeyboardState keyboard_ = KeyboardState::kUnknown;
  // What the letter-case fallback has read, kept for the whole run.
  DirectoryListings listings_;
  InputFile input_;
  // Exit discards this explicitly, because _exit runs no destructors.
  OutputFile output_;
  StartedCommands started_;
};

}  // namespace velm
