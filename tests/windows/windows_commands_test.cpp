// The Windows platform on real processes: commands through the
// interpreter, started commands with captured output, and plain output on a
// pipe.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/labelled_cases.h"
#include "common/next_finished.h"
#include "platform/commands_contract.h"
#include "platform/parts/running_records.h"
#include "platform/system_parts.h"
#include "platform/windows/command_tail.h"
#include "platform/windows/wide_text.h"
#include "windows_test_support.h"

namespace velm {
namespace {

using namespace windows_tests;
using Kind = CommandOutcome::Kind;

// Cases print as their label when a test fails.
using test_support::PrintTo;

// Runs the test in a fresh folder as the current directory, as velm runs in
// the project's.
class InFreshFolder {
 public:
  InFreshFolder() {
    wchar_t old[MAX_PATH];
    old_.assign(old, GetCurrentDirectoryW(MAX_PATH, old));
    SetCurrentDirectoryW(WideFromUtf8(folder_.path()).c_str());
  }
  ~InFreshFolder() { SetCurrentDirectoryW(old_.c_str()); }

  const TempFolder& folder() const { return folder_; }

 private:
  TempFolder folder_;
  std::wstring old_;
};

// A fake tool as the tests of Windows builds write them: echo, redirection
// and exit /b only. It records its arguments and exits with the first.
constexpr char kExitTool[] =
    "@echo off\r\n"
    "echo %*> args.txt\r\n"
    "exit /b %1\r\n";

}  // namespace

// What only Windows runs: cmd.exe's words, and how a process that Ctrl-C
// ended reports itself.
namespace platform_test {
namespace {

using Kind = CommandOutcome::Kind;

const std::vector<std::pair<std::string, std::string>> kTool = {{"tool.cmd", kExitTool}};

INSTANTIATE_TEST_SUITE_P(
    WindowsCommands, RunCommandTest,
    testing::Values(
        CommandCase{"ToolSucceeds", "tool.cmd 0", std::nullopt, Kind::kExited, 0, "", kTool},
        CommandCase{"ToolExitsTwo", "tool.cmd 2 MAIN.BAS, MAIN.OBJ /Q;", std::nullopt,
                    Kind::kExited, 2, "", kTool},
        CommandCase{"ToolExitsThree", "tool.cmd 3", SystemInterpreter(), Kind::kExited, 3, "",
                    kTool},
        CommandCase{"UnknownCommand", "velm-no-such-tool", std::nullopt, Kind::kExited, 9009},
        // How a process that Ctrl-C ended reports itself.
        CommandCase{"EndedByCtrlC", "exit -1073741510", std::nullopt, Kind::kInterrupted,
                    static_cast<int>(0xC000013A)},
        // velm itself, ended by a Ctrl-C that reached it, ends so.
        CommandCase{"VelmEndedByCtrlC", windows_tests::HelperProgram() + " interrupted-end",
                    std::nullopt, Kind::kInterrupted, static_cast<int>(0xC000013A)},
        CommandCase{"LongCommandPassedWhole", "tool.cmd 9 " + std::string(3000, 'a'), std::nullopt,
                    Kind::kExited, 9, "", kTool},
        CommandCase{"LongerThanACommandLine", "tool.cmd 0 " + std::string(33000, 'a'), std::nullopt,
                    Kind::kTooLong, static_cast<int>(ERROR_FILENAME_EXCED_RANGE), "", kTool}),
    test_support::CaseName());

}  // namespace
}  // namespace platform_test

namespace {

TEST(RunCommand, PassesTheCommandTextWhole) {
  InFreshFolder here;
  WriteFile(here.folder().Path("tool.cmd"), kExitTool);
  SystemParts platform;

  EXPECT_TRUE(platform.commands.RunCommand("tool.cmd 0 /A MAIN.BAS, MAIN.OBJ /Q;", {}).Succeeded());

  EXPECT_EQ(ReadFile(here.folder().Path("args.txt")), "0 /A MAIN.BAS, MAIN.OBJ /Q;\r\n");
}

// A run ended outright (TerminateProcess) leaves its compiles running; the
// next run holds the folder's lock but waits until no command in the file
// of running commands runs, whose process is still the one recorded.
TEST(KilledRun, TheNextRunWaitsForTheCommandsItLeftRunning) {
  InFreshFolder here;
  // A cmd.exe that waits for its input, which the test holds.
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE input_read = nullptr;
  HANDLE input_write = nullptr;
  ASSERT_TRUE(CreatePipe(&input_read, &input_write, &inherited, 0));
  SetHandleInformation(input_write, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input_read;
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION compile{};
  wchar_t line[] = L"cmd.exe /q";
  ASSERT_TRUE(CreateProcessW(nullptr, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                             &compile));
  CloseHandle(input_read);
  FILETIME created{}, exited{}, kernel{}, user{};
  ASSERT_TRUE(GetProcessTimes(compile.hProcess, &created, &exited, &kernel, &user));
  const std::uint64_t start =
      static_cast<std::uint64_t>(created.dwHighDateTime) << 32 | created.dwLowDateTime;
  // The compile, and a later process given the id of one that had ended.
  WriteFile(here.folder().Path(".velm_running"),
            RunningRecordText({compile.dwProcessId, start}) +
                RunningRecordText({GetCurrentProcessId(), start + 1}));
  SystemParts platform;

  EXPECT_EQ(platform.files.LockFolder(0).lock, Files::FolderLock::kHeldByAnother);

  CloseHandle(input_write);
  WaitForSingleObject(compile.hProcess, INFINITE);
  CloseHandle(compile.hThread);
  CloseHandle(compile.hProcess);
  EXPECT_EQ(platform.files.LockFolder(0).lock, Files::FolderLock::kHeld);
  EXPECT_FALSE(EntryExists(here.folder().Path(".velm_running")));
}

// ---------------------------------------------------------------- pipe

// Standard output replaced by a pipe for the lifetime of the object; the
// platform takes it at construction.
class PipedStdout {
 public:
  PipedStdout() : saved_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    CreatePipe(&read_, &write_, nullptr, 1 << 16);
    SetStdHandle(STD_OUTPUT_HANDLE, write_);
  }
  ~PipedStdout() {
    SetStdHandle(STD_OUTPUT_HANDLE, saved_);
    if (write_ != nullptr) CloseHandle(write_);
    CloseHandle(read_);
  }

  // Everything written, once every writer is done.
  std::string Received() {
    SetStdHandle(STD_OUTPUT_HANDLE, saved_);
    CloseHandle(write_);
    write_ = nullptr;
    std::string received;
    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(read_, chunk, sizeof chunk, &got, nullptr) && got > 0) {
      received.append(chunk, got);
    }
    return received;
  }

 private:
  HANDLE saved_;
  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
};

// Plain mode on a pipe: the screen writes nothing, text at the cursor is
// plain, what velm wrote comes before the command's output, and every byte
// goes as it is: a CR LF stays one, a lone LF is not made one, and code page
// 437 or UTF-8 bytes are not converted.
TEST(PlainConsole, WritesTheBytesInOrderAroundACommand) {
  PipedStdout piped;
  {
    SystemParts platform;
    platform.console.ClearScreen();
    platform.console.ScreenWrite(1, 1, 112, "banner");
    platform.console.SetCursor(6, 1);
    platform.console.WriteBytes("before\r\n");
    platform.console.WriteAtCursor("Linking:  ", 15);
    platform.commands.RunCommand("echo after", {});
    platform.console.WriteBytes("lone\n\xC4 \xE2\x94\x80\r\n");
  }
  EXPECT_EQ(piped.Received(), "before\r\nLinking:  after\r\nlone\n\xC4 \xE2\x94\x80\r\n");
}

// ---------------------------------------------------------------- started

std::string Helper(const std::string& arguments) { return HelperProgram() + " " + arguments; }

// Standard input replaced by a pipe that holds bytes, for the lifetime of
// the object.
class WaitingInput {
 public:
  WaitingInput() : saved_(GetStdHandle(STD_INPUT_HANDLE)) {
    CreatePipe(&read_, &write_, nullptr, 0);
    DWORD written = 0;
    ::WriteFile(write_, "typed\r\n", 7, &written, nullptr);
    SetStdHandle(STD_INPUT_HANDLE, read_);
  }
  ~WaitingInput() {
    SetStdHandle(STD_INPUT_HANDLE, saved_);
    CloseHandle(write_);
    CloseHandle(read_);
  }

 private:
  HANDLE saved_;
  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
};

TEST(StartedCommands, CaptureOutputAndErrorInOnePipeWithNoInput) {
  InFreshFolder here;
  WaitingInput velm_input;
  SystemParts platform;
  const std::map<CommandId, std::pair<std::string, int>> expected = {
      {platform.commands.StartCommand(Helper("interleave"), {}),
       {"out 1\r\nerr 2\r\nout 3\r\n", 0}},
      {platform.commands.StartCommand(Helper("stdin-bytes"), {}), {"stdin 0\r\n", 0}},
      {platform.commands.StartCommand("echo three& exit 3", {}), {"three\r\n", 3}},
  };

  std::map<CommandId, std::pair<std::string, int>> finished;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::optional<FinishedCommand> next = platform.commands.WaitForCommand(60000);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->outcome.kind, Kind::kExited);
    finished[next->id] = {next->output.Text(), next->outcome.code};
  }
  EXPECT_EQ(finished, expected);
  EXPECT_FALSE(platform.commands.WaitForCommand(0).has_value()) << "none is running";
}

// Finished once the command has ended, though a process it left behind
// holds its pipe: what the command wrote is all there.
TEST(StartedCommands, FinishedOnceTheCommandHasEnded) {
  InFreshFolder here;
  SystemParts platform;
  const CommandId id = platform.commands.StartCommand(Helper("leave-behind go.txt"), {});

  const std::optional<FinishedCommand> finished = platform.commands.WaitForCommand(20000);
  WriteFile(here.folder().Path("go.txt"), "");

  ASSERT_TRUE(finished.has_value()) << "waited for the process left behind";
  EXPECT_EQ(finished->id, id);
  EXPECT_TRUE(finished->outcome.Succeeded());
  const std::string output = finished->output.Text();
  ASSERT_EQ(output.rfind("left behind ", 0), 0u) << output;
  ASSERT_EQ(output.substr(output.size() - 2), "\r\n") << output;
  // Gone before its folder is.
  HANDLE left = OpenProcess(SYNCHRONIZE, FALSE, std::stoul(output.substr(12)));
  if (left != nullptr) {
    WaitForSingleObject(left, 20000);
    CloseHandle(left);
  }
}

TEST(StartedCommands, ACommandThatCannotStartIsDeliveredToo) {
  const platform_test::ScopedEnvironment comspec("COMSPEC", "C:\\nonexistent\\velm-shell.exe");
  SystemParts platform;
  const CommandId missing = platform.commands.StartCommand("exit 0", {});
  const CommandId too_long = platform.commands.StartCommand(std::string(33000, 'a'), {});

  const std::optional<FinishedCommand> first = platform.commands.WaitForCommand(0);
  const std::optional<FinishedCommand> second = platform.commands.WaitForCommand(0);

  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->id, missing);
  EXPECT_EQ(first->outcome.kind, Kind::kCouldNotStart);
  EXPECT_EQ(second->id, too_long);
  EXPECT_EQ(second->outcome.kind, Kind::kTooLong);
  EXPECT_FALSE(platform.commands.InterruptReceived());
}

// ---------------------------------------------------------------- misc

TEST(CommandTail, IsTheCommandLineAfterTheProgramName) {
  const struct {
    const wchar_t* line;
    const char* tail;
  } cases[] = {
      {L"velm.exe", ""},
      {L"velm.exe main", "main"},
      {L"velm.exe  main   /f2", "main   /f2"},
      {L"\"C:\\Program Files\\velm\\velm.exe\" MAIN /F", "MAIN /F"},
      {L"\"velm\"main", "main"},
      {L"velm\t\tmain.bas", "main.bas"},
      {L"velm.exe m\u00e4in.bas", "m\xC3\xA4in.bas"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8FromWide(TailAfterProgramName(c.line)), c.tail) << Utf8FromWide(c.line);
  }
}

}  // namespace
}  // namespace velm
