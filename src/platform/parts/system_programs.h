#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/programs.h"

namespace velm {

// Programs run on the operating system velm was built for.
class SystemPrograms final : public Programs {
 public:
  // files_changed runs after each program: it may have created, renamed or
  // removed files.
  explicit SystemPrograms(std::function<void()> files_changed = {});

  ProgramOutcome RunProgram(const std::vector<std::string>& argv) override;

  // Ends this process as the program's end would end it, so that a caller
  // sees the outcome of a program that a signal or Ctrl-C ended; no core
  // file is left.
  [[noreturn]] static void EndAs(const ProgramOutcome& outcome);

  // The C compiler driver that links when CC names none: cc on POSIX, gcc
  // on Windows.
  static std::string DefaultCompilerDriver();

 private:
  std::function<void()> files_changed_;
};

}  // namespace velm
