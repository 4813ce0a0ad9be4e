/*
 * Keeps one WindowsPlatform object behind System and returns it as console, files, commands and
 * clock alike, so the four share its state. The command tail is converted once, at construction,
 * while variables are looked up at each call.
 */
#include "platform/system.h"

#include <windows.h>

#include "platform/windows/command_tail.h"
#include "platform/windows/environment.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_platform.h"

namespace velm {

// The constructor fills this by position, so the order of the members matters.
struct System::Parts {
  std::string command_tail;
  WindowsPlatform platform;
};

// The arguments the C runtime made are in the ANSI code page; the command
// line itself has every character.
System::System(int, const char* const*)
    : parts_(new Parts{Utf8FromWide(TailAfterProgramName(GetCommandLineW())), {}}) {}

System::~System() = default;

Console& System::console() { return parts_->platform; }
Files& System::files() { return parts_->platform; }
Commands& System::commands() { return parts_->platform; }
Clock& System::clock() { return parts_->platform; }

const std::string& System::CommandTail() const { return parts_->command_tail; }

// An absent variable stays nullopt instead of turning into an empty string.
std::optional<std::string> System::Variable(const char* name) const {
  const std::optional<std::wstring> value = EnvironmentValue(WideFromUtf8(name).c_str());
  if (!value) return std::nullopt;
  return Utf8FromWide(*value);
}

void System::Exit(ExitStatus status) { parts_->platform.Exit(status); }

}  // namespace velm
