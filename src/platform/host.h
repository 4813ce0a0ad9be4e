#pragma once

// What velm-link asks of the operating system, on the same code as velm's
// own platform: one letter-case fallback, one way to start a program.

#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace velm::host {

// The existing entry a name stands for, in the letter case found on disk:
// the same lookup as Platform::FindEntry. A dangling symbolic link is
// missing. A directory the letter-case fallback reads is read once, until
// RunProgram runs a program.
std::optional<std::string> FindExisting(const std::string& name);

// The file a name stands for, read whole.
struct WholeFile {
  FileRead::Status status = FileRead::Status::kMissing;
  std::string bytes;
  int error = 0;  // why it was not read: the system's error number
};
WholeFile ReadFile(const std::string& name);

// The C compiler driver that links when CC names none: cc on POSIX, gcc on
// Windows.
std::string DefaultDriver();

struct ProgramOutcome {
  enum class Kind { kExited, kSignaled, kNotRun };
  Kind kind = Kind::kExited;
  int code = 0;  // the exit status, the signal number, or the error number
};

// Runs argv[0], searched on PATH, with the environment and the standard
// streams inherited, and waits for it. Ctrl-C and the quit key are the
// program's to act on meanwhile.
ProgramOutcome RunProgram(const std::vector<std::string>& argv);

// Ends the process as the signal ends one, so that a caller sees the
// outcome of the program that died of it; no core file is left.
[[noreturn]] void EndBySignal(int signal);

// Whether the signal is the one Ctrl-C sends.
bool IsInterrupt(int signal);

// A description of a signal or of an error number, for messages.
std::string SignalText(int signal);
std::string ErrorText(int error);

}  // namespace velm::host
