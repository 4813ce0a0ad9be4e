#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/programs.h"

namespace velm {

// Programs run on the operating system velm was built for.
class SystemPrograms final : public Programs {
 public:
  // files_changed runs after each program: it may have created, renamed or
  // removed files.
  explicit SystemPrograms(std::function<void()> files_changed = {});

  std::optional<std::string> EnvironmentValue(const std::string& name) override;
  std::optional<std::string> FindProgram(const std::string& name) override;
  std::optional<std::string> RefusedArguments(const std::string& program,
                                              const std::vector<std::string>& argv) override;
  bool FitsCommandLine(const std::string& program, const std::vector<std::string>& argv) override;
  ProgramOutcome RunProgram(const std::string& program,
                            const std::vector<std::string>& argv) override;
  std::unique_ptr<ArgumentFile> CreateArgumentFile(std::string_view bytes,
                                                   std::string& failure) override;

  // Ends this process as the program's end would end it, so that a caller
  // sees the outcome of a program that a signal or Ctrl-C ended; no core
  // file is left.
  [[noreturn]] static void EndAs(const ProgramOutcome& outcome);

  // The system these programs run on.
  static SystemFamily Family();

 private:
  std::function<void()> files_changed_;
};

}  // namespace velm
