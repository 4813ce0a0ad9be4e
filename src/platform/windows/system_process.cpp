#include "platform/parts/system_process.h"

#include <windows.h>

#include "platform/windows/command_tail.h"
#include "platform/windows/environment.h"
#include "platform/windows/wide_text.h"

namespace velm {

// The arguments the C runtime made are in the ANSI code page; the command
// line itself has every character.
std::string CommandTailOf(int, const char* const*) {
  return Utf8FromWide(TailAfterProgramName(GetCommandLineW()));
}

std::optional<std::string> EnvironmentVariable(const char* name) {
  const std::optional<std::wstring> value = WideEnvironmentValue(WideFromUtf8(name).c_str());
  if (!value) return std::nullopt;
  return Utf8FromWide(*value);
}

void EndProcess(int status) { ExitProcess(static_cast<UINT>(status)); }

void EndProcessAsInterrupted() { ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT)); }

}  // namespace velm
