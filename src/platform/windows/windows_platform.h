/*
 * Binds the platform interface to Windows through one object that owns the console, one input
 * file, one output file and the started commands. Input is opened before it is read, and output
 * created before it is written. Commands come in two kinds: RunCommand returns the outcome itself,
 * while StartCommand returns an id and WaitForCommand later delivers a finished one.
 */
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/windows/console_output.h"
#include "platform/windows/input_file.h"
#include "platform/windows/output_file.h"
#include "platform/windows/started_commands.h"

namespace velm {

// The platform of a real run on Windows.
class WindowsPlatform final : public Platform {
 public:
  // The command tail is taken from the whole command line, as
  // GetCommandLineW gives it.
  explicit WindowsPlatform(std::wstring_view commandLine);

  std::string CommandTail() override;
  Ticks TickCount() override;

  void WritePlain(std::string_view bytes) override;
  void ClearScreen() override;
  void ScreenWrite(int row, int column, int attribute, std::string_view text) override;
  void SetCursor(int row, int column) override;
  void WriteAtCursor(std::string_view text, int attribute) override;
  int KeyPoll() override;

  FoundEntry FindEntry(const std::string& name, int attributeMask) override;
  bool OpenInputFile(const std::string& name) override;
  int ReadInput(char* buffer, int count) override;
  WholeFile ReadWholeFile(const std::string& name) override;
  bool CreateOutputFile(const std::string& name) override;
  bool WriteOutput(std::string_view bytes) override;
  bool CloseAllFiles() override;
  void RemoveOutputFile(const std::string& name) override;

  CommandOutcome RunCommand(const std::string& command) override;
  CommandId StartCommand(const std::string& command) override;
  // Empty when there is no finished command to hand over.
  std::optional<FinishedCommand> WaitForCommand(int timeout_ms) override;
  void InterruptCommands() override;
  bool InterruptReceived() override;
  int ProcessorCount() override;
  std::string InterpreterName() override;

  // Does not return, so callers need no code after it.
  [[noreturn]] void Exit(ExitStatus status) override;

 private:
  std::string commandTail_;
  ConsoleOutput console_;
  InputFile input_;
  OutputFile output_;
  // Shared by StartCommand, WaitForCommand and both interrupt calls; RunCommand does not go
  // through it.
  StartedCommands started_;
};

}  // namespace velm
