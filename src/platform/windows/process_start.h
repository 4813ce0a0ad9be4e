#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace velm {

// The longest command line CreateProcessW takes: 32,767 characters, the
// terminating NUL included.
inline constexpr std::size_t kLongestCommandLine = 32766;

// How a program is started; what is not set is velm's own.
struct ProcessStart {
  // The complete file name of the program; when null, the first word of
  // the command line is searched as Windows searches it (PATH included).
  const wchar_t* application = nullptr;
  std::wstring command_line;
  // Standard input, and standard output and error together; velm's own
  // when INVALID_HANDLE_VALUE.
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  DWORD creation_flags = 0;
  // A job object the process joins before it runs a single instruction, so
  // that whatever it starts is in the job too; none when null.
  HANDLE job = nullptr;
};

// Starts the program with velm's environment and the standard handles, and
// no other handle velm opened. 0 with `started` set, or the Windows error
// code when it could not be started.
DWORD StartProcess(const ProcessStart& start, PROCESS_INFORMATION& started);

// Waits for the process to end and gives its exit code.
DWORD WaitForExitCode(HANDLE process);

}  // namespace velm
