// velm_test_helper: a command for the Windows platform tests to start, and
// runs of the platform that need a console of their own.
//   wait-for FILE...   ends once FILE exists (further arguments are ignored)
//   stdin-bytes        reads standard input to its end and says how much came
//   interleave         writes to standard output, error and output again
//   record FILE ARG... writes each ARG to FILE, one per line
//   driver FILE N ARG... a compiler driver: writes each ARG to FILE.argv and,
//                      with every "@FILE" expanded as gcc expands it, to
//                      FILE, one per line; then exits with status N
//   exit N             exits with status N
//   leave-behind FILE  starts "wait-for FILE" with its own standard handles,
//                      says "left behind" and the new process's id, and ends
//   ctrl-c             sends Ctrl-C to its console and waits to be ended by it
//   pid-then-wait FILE writes its process id to FILE and waits to be ended
//   input-mode         says whether the console's input echoes and is read
//                      line by line
//   unexpected-end     a part throws while a started command runs: the run
//                      ends as a fatal stop ends it
//   interrupted-end    a run that a Ctrl-C which reached velm stopped ends
// With the platform on a console (the tests run these under a terminal):
//   ctrl-c-while-writing       Ctrl-C while the response file is written
//   ctrl-c-during-command      Ctrl-C reaching a command velm waits for: velm
//                              survives and knows of it
//   ctrl-c-to-started-commands Ctrl-C while two started commands run: velm
//                              survives and knows of it
//   ctrl-c-with-argument-file FOLDER  Ctrl-C while velm-link's response file
//                              exists in FOLDER (the temporary folder), no
//                              program running; says its name first
#include <windows.h>

#include <cwchar>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "common/gnu_response_file.h"
#include "platform/parts/system_programs.h"
#include "platform/system.h"
#include "platform/system_parts.h"
#include "platform/windows/system_calls.h"
#include "platform/windows/wide_text.h"

namespace {

using velm::SystemParts;

void Write(DWORD standard, const std::string& text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(standard), text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
}

bool Exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// What a Ctrl-C does not end in that time, it does not end at all.
constexpr DWORD kWaitForTheEnd = 20000;
constexpr int kNotEnded = 3;

int SendCtrlCAndWait() {
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  Sleep(kWaitForTheEnd);
  return kNotEnded;
}

std::string Self() {
  wchar_t path[MAX_PATH];
  return velm::Utf8FromWide(std::wstring(path, GetModuleFileNameW(nullptr, path, MAX_PATH)));
}

int CtrlCWhileWriting() {
  SystemParts platform;
  if (!platform.files.CreateOutputFile("VELM.RSP").ok() ||
      !platform.files.WriteOutput("MAIN.OBJ+\r\n").ok())
    return 2;
  return SendCtrlCAndWait();
}

int CtrlCDuringCommand() {
  SystemParts platform;
  if (!platform.files.CreateOutputFile("VELM.RSP").ok() || !platform.files.CloseOutputFile().ok())
    return 2;
  platform.commands.RunCommand(Self() + " ctrl-c", {});
  Write(STD_OUTPUT_HANDLE, std::string("velm survived, VELM.RSP ") +
                               (Exists(L"VELM.RSP") ? "kept" : "gone") + ", interrupt received: " +
                               (platform.commands.InterruptReceived() ? "yes" : "no") + "\r\n");
  platform.files.RemoveOutputFile("VELM.RSP");
  return 0;
}

// The commands end once velm has the interrupt: by the Ctrl-Break velm
// passes on, or, where that does not reach them (Wine 8 lets a new process
// group ignore Ctrl-Break too), when the file they wait for appears.
int CtrlCToStartedCommands() {
  SystemParts platform;
  platform.commands.StartCommand(Self() + " wait-for go.flag", {});
  platform.commands.StartCommand(Self() + " wait-for go.flag", {});
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  // The handler runs on a thread of its own.
  for (DWORD waited = 0; !platform.commands.InterruptReceived() && waited < kWaitForTheEnd;
       waited += 10) {
    Sleep(10);
  }
  CloseHandle(CreateFileW(L"go.flag", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  int finished = 0;
  while (finished < 2 && platform.commands.WaitForCommand(static_cast<int>(kWaitForTheEnd)))
    ++finished;
  Write(STD_OUTPUT_HANDLE, "finished " + std::to_string(finished) + ", interrupt received: " +
                               (platform.commands.InterruptReceived() ? "yes" : "no") + "\r\n");
  return 0;
}

void WriteLines(const wchar_t* path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

int Driver(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 4; i < argc; ++i) arguments.push_back(velm::Utf8FromWide(argv[i]));
  WriteLines((std::wstring(argv[2]) + L".argv").c_str(), arguments);
  WriteLines(argv[2], velm::test_support::ExpandGnuResponseFiles(arguments));
  return static_cast<int>(std::wcstol(argv[3], nullptr, 10));
}

int CtrlCWithArgumentFile(const wchar_t* folder) {
  SetEnvironmentVariableW(L"TMP", folder);
  SetEnvironmentVariableW(L"TEMP", folder);
  velm::SystemPrograms programs;
  std::string failure;
  const std::unique_ptr<velm::ArgumentFile> file = programs.CreateArgumentFile("main.o\n", failure);
  if (file == nullptr) return 2;
  Write(STD_OUTPUT_HANDLE, "made " + file->Path() + "\r\n");
  return SendCtrlCAndWait();
}

int PidThenWait(const wchar_t* file) {
  const std::string pid = std::to_string(GetCurrentProcessId());
  HANDLE out = CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(out, pid.data(), static_cast<DWORD>(pid.size()), &written, nullptr);
  CloseHandle(out);
  Sleep(INFINITE);
  return kNotEnded;
}

// The lookup of the part fails as when memory runs out, while a started
// command runs and the response file exists.
int UnexpectedEnd() {
  velm::System system(0, nullptr);
  if (!system.files().CreateOutputFile("VELM.RSP").ok()) return 2;
  system.commands().StartCommand(Self() + " pid-then-wait started.pid", {});
  for (DWORD waited = 0; !Exists(L"started.pid") && waited < kWaitForTheEnd; waited += 10)
    Sleep(10);
  Sleep(100);
  velm::system_calls.FindFirstFileExW = [](LPCWSTR, FINDEX_INFO_LEVELS, LPVOID, FINDEX_SEARCH_OPS,
                                           LPVOID, DWORD) -> HANDLE { throw std::bad_alloc(); };
  try {
    system.files().FindEntry("main.c");
  } catch (const std::bad_alloc&) {
    system.EndUnexpectedly([&] { system.console().WriteText(" Out of memory.\r\n"); });
  }
  return kNotEnded;
}

// The process left behind holds the standard handles, a pipe velm reads
// among them.
int LeaveBehind(const wchar_t* file) {
  std::wstring line = L"\"" + velm::WideFromUtf8(Self()) + L"\" wait-for \"" + file + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &started)) {
    return 2;
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  Write(STD_OUTPUT_HANDLE, "left behind " + std::to_string(started.dwProcessId) + "\r\n");
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"wait-for" && argc >= 3) {
    while (!Exists(argv[2])) Sleep(10);
    return 0;
  }
  if (mode == L"stdin-bytes") {
    char buffer[4096];
    DWORD got = 0;
    unsigned long total = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) &&
           got > 0) {
      total += got;
    }
    Write(STD_OUTPUT_HANDLE, "stdin " + std::to_string(total) + "\r\n");
    return 0;
  }
  if (mode == L"interleave") {
    Write(STD_OUTPUT_HANDLE, "out 1\r\n");
    Write(STD_ERROR_HANDLE, "err 2\r\n");
    Write(STD_OUTPUT_HANDLE, "out 3\r\n");
    return 0;
  }
  if (mode == L"record" && argc >= 3) {
    std::string lines;
    for (int i = 3; i < argc; ++i) lines += velm::Utf8FromWide(argv[i]) + "\n";
    HANDLE file = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
    CloseHandle(file);
    return 0;
  }
  if (mode == L"driver" && argc >= 4) return Driver(argc, argv);
  if (mode == L"exit" && argc == 3) return static_cast<int>(std::wcstol(argv[2], nullptr, 10));
  if (mode == L"leave-behind" && argc == 3) return LeaveBehind(argv[2]);
  if (mode == L"ctrl-c") return SendCtrlCAndWait();
  if (mode == L"pid-then-wait" && argc == 3) return PidThenWait(argv[2]);
  if (mode == L"input-mode") {
    DWORD input = 0;
    if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &input)) return 2;
    Write(STD_OUTPUT_HANDLE, std::string("echo ") + ((input & ENABLE_ECHO_INPUT) ? "on" : "off") +
                                 ", lines " + ((input & ENABLE_LINE_INPUT) ? "on" : "off") +
                                 "\r\n");
    return 0;
  }
  if (mode == L"unexpected-end") return UnexpectedEnd();
  if (mode == L"interrupted-end") {
    velm::System system(0, nullptr);
    system.Exit(velm::ExitStatus::kInterrupted);
  }
  if (mode == L"ctrl-c-while-writing") return CtrlCWhileWriting();
  if (mode == L"ctrl-c-during-command") return CtrlCDuringCommand();
  if (mode == L"ctrl-c-to-started-commands") return CtrlCToStartedCommands();
  if (mode == L"ctrl-c-with-argument-file" && argc == 3) return CtrlCWithArgumentFile(argv[2]);
  return 64;
}
