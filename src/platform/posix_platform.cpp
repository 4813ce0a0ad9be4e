/*
 * Carries out the platform's operations by passing them to the console, the input and output
 * files, and free functions for lookup, keys and commands. What it adds is mostly order: held-back
 * console output is flushed before a key is polled, a command runs or the process ends. The
 * command tail is built once, at construction.
 */
#include "platform/posix_platform.h"

#include <unistd.h>

#include <optional>

#include "platform/find_entry.h"
#include "platform/key_poll.h"
#include "platform/run_command.h"
#include "platform/tick_clock.h"

namespace velm {

namespace {

// The mask OpenInputFile looks names up with; FindEntry passes on its caller's instead.
constexpr int kEveryEntry = kAttrHidden | kAttrSystem | kAttrDirectory;

// The arguments "-f" and "a b" give "-f a b": where one ended is not kept. With argc 0 or 1 the
// result is empty.
std::string JoinArguments(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

}  // namespace

PosixPlatform::PosixPlatform(int argc, const char* const* argv)
    : commandTail_(JoinArguments(argc, argv)) {}

std::string PosixPlatform::CommandTail() { return commandTail_; }

Ticks PosixPlatform::TickCount() { return MonotonicTicks(); }

void PosixPlatform::WritePlain(std::string_view bytes) {
  console_.WritePlain(bytes);
}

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

int PosixPlatform::KeyPoll() {
  // What was written shows before velm looks for a key.
  console_.Flush();
  return PollKey(STDIN_FILENO);
}

FoundEntry PosixPlatform::FindEntry(const std::string& name,
                                    int attributeMask) {
  return FindEntryOnDisk(name, attributeMask);
}

bool PosixPlatform::OpenInputFile(const std::string& name) {
  std::optional<LocatedEntry> entry = LocateEntry(name, kEveryEntry);
  if (!entry) {
    // A name that is not found still closes the former input, so a failed open does not leave the
    // earlier file open.
    input_.Close();
    return false;
  }
  return input_.Open(entry->path);
}

int PosixPlatform::ReadInput(char* buffer, int count) {
  return input_.Read(buffer, count);
}

bool PosixPlatform::CreateOutputFile(const std::string& name) {
  return output_.Create(name);
}

bool PosixPlatform::WriteOutput(std::string_view bytes) {
  return output_.Write(bytes);
}

bool PosixPlatform::CloseAllFiles() {
  // Each result is taken before the two are combined: with the calls inside the &&, a failed close
  // of the output would skip closing the input.
  bool outputClosed = output_.Close();
  bool inputClosed = input_.Close();
  return outputClosed && inputClosed;
}

void PosixPlatform::DeleteFile(const std::string& name) {
  output_.Delete(name);
}

CommandOutcome PosixPlatform::RunCommand(const std::string& command) {
  // The command's output must come after everything velm wrote before it.
  console_.Flush();
  return RunInterpreter(command);
}

std::string PosixPlatform::InterpreterName() { return InterpreterPath(); }

void PosixPlatform::Exit(int status) {
  // Both steps must come before _exit, which runs no destructors and so would leave them undone.
  output_.Discard();
  console_.Flush();
  _exit(status);
}

}  // namespace velm
