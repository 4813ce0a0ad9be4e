/*
 * Ties the program to one PosixPlatform object, which serves as console, files, commands and clock
 * alike, so the four references share its state. The command line is joined once, at construction.
 */
#include "platform/system.h"

#include <cstdlib>

#include "platform/posix/posix_platform.h"

namespace velm {

namespace {

std::string JoinArguments(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    // The program name is left out: {"velm", "a", "b"} gives "a b", and no arguments give an empty
    // string.
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

}  // namespace

struct System::Parts {
  std::string command_tail;
  PosixPlatform platform;
};

System::System(int argc, const char* const* argv)
    : parts_(new Parts{JoinArguments(argc, argv), {}}) {}

System::~System() = default;

Console& System::console() { return parts_->platform; }
Files& System::files() { return parts_->platform; }
Commands& System::commands() { return parts_->platform; }
Clock& System::clock() { return parts_->platform; }

const std::string& System::CommandTail() const { return parts_->command_tail; }

std::optional<std::string> System::Variable(const char* name) const {
  const char* value = std::getenv(name);
  // A variable that is set but empty comes back as an empty string, not as nullopt.
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void System::Exit(ExitStatus status) { parts_->platform.Exit(status); }

}  // namespace velm
