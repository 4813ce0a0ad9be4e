#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/commands.h"
#include "platform/console.h"
#include "platform/exit_status.h"
#include "platform/files.h"

namespace velm {

// A run on the operating system velm was built for: its parts, what it was
// given, and its end.
class System {
 public:
  // argv[1] on make the command tail (on Windows the command line itself
  // gives it).
  System(int argc, const char* const* argv);
  ~System();
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  Console& console();
  Files& files();
  Commands& commands();
  Clock& clock();

  // The arguments after the program name, joined with single blanks.
  const std::string& CommandTail() const;
  // The value of an environment variable; none when it is not set.
  std::optional<std::string> Variable(const char* name) const;

  // Flushes output and ends the process.
  [[noreturn]] void Exit(ExitStatus status);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// Writes text to standard output as it stands, with no run made: what the
// words that print instead of a make (--version, --help) show. No line end
// is translated, as in every other output of velm.
void WriteStandardOutput(std::string_view text);

}  // namespace velm
