#include "platform/windows/process_start.h"

#include <vector>

#include "platform/windows/system_calls.h"

namespace velm {

namespace {

// A standard handle as the child inherits it: velm's handles need not be
// inheritable themselves, so each is duplicated as one for the start.
class InheritedHandle {
 public:
  explicit InheritedHandle(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    system_calls.DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy_, 0, TRUE,
                                 DUPLICATE_SAME_ACCESS);
  }
  ~InheritedHandle() {
    if (copy_ != nullptr) system_calls.CloseHandle(copy_);
  }
  InheritedHandle(const InheritedHandle&) = delete;
  InheritedHandle& operator=(const InheritedHandle&) = delete;

  HANDLE get() const { return copy_; }

 private:
  HANDLE copy_ = nullptr;
};

HANDLE OwnUnlessSet(HANDLE given, DWORD standard) {
  return given != INVALID_HANDLE_VALUE ? given : GetStdHandle(standard);
}

}  // namespace

DWORD StartProcess(const ProcessStart& start, PROCESS_INFORMATION& started) {
  const InheritedHandle input(OwnUnlessSet(start.input, STD_INPUT_HANDLE));
  const InheritedHandle output(OwnUnlessSet(start.output, STD_OUTPUT_HANDLE));
  const InheritedHandle error(
      start.output != INVALID_HANDLE_VALUE ? start.output : GetStdHandle(STD_ERROR_HANDLE));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.get();
  startup.hStdOutput = output.get();
  startup.hStdError = error.get();
  // CreateProcessW may write into the command line.
  std::vector<wchar_t> line(start.command_line.begin(), start.command_line.end());
  line.push_back(L'\0');
  started = PROCESS_INFORMATION{};
  // Inheritance is on for the three copies; velm opens every other handle
  // without it, so nothing else is passed on.
  const DWORD flags = start.creation_flags | (start.job != nullptr ? CREATE_SUSPENDED : 0);
  if (!system_calls.CreateProcessW(start.application, line.data(), nullptr, nullptr, TRUE, flags,
                                   nullptr, nullptr, &startup, &started)) {
    return GetLastError();
  }
  // A system that cannot nest jobs leaves the process outside: it runs all
  // the same.
  if (start.job != nullptr) {
    system_calls.AssignProcessToJobObject(start.job, started.hProcess);
    system_calls.ResumeThread(started.hThread);
  }
  system_calls.CloseHandle(started.hThread);
  started.hThread = nullptr;
  return 0;
}

DWORD WaitForExitCode(HANDLE process) {
  system_calls.WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  system_calls.GetExitCodeProcess(process, &code);
  return code;
}

}  // namespace velm
