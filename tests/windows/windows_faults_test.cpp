// The Windows platform driven down the paths a failing system takes: faults
// put into the real code through its table of system calls.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "common/next_finished.h"
#include "common/scoped_system_calls.h"
#include "platform/system_parts.h"
#include "platform/windows/error_text.h"
#include "platform/windows/system_calls.h"
#include "windows_test_support.h"

namespace velm {
namespace {

using Kind = CommandOutcome::Kind;
using windows_tests::EntryExists;
using windows_tests::ReadFile;
using windows_tests::TempFolder;
using windows_tests::WriteFile;

// Cases print as their label when a test fails.
using test_support::PrintTo;

// Puts the system's own calls back, whatever a test changed.
using FaultTest = test_support::ScopedSystemCalls;

// ---------------------------------------------------------------- starts

struct RefusedStartCase {
  const char* label;
  void (*fault)(SystemCalls& calls);
  Kind kind;
  DWORD error;
};

class RefusedStartTest : public FaultTest, public testing::TestWithParam<RefusedStartCase> {};

TEST_P(RefusedStartTest, IsDeliveredWithItsCause) {
  const RefusedStartCase& c = GetParam();
  SystemParts platform;
  c.fault(system_calls);

  const CommandId id = platform.commands.StartCommand("echo never", {});
  const FinishedCommand finished = test_support::NextFinished(platform.commands);

  EXPECT_EQ(finished.id, id);
  EXPECT_EQ(finished.outcome.kind, c.kind);
  EXPECT_EQ(finished.outcome.code, static_cast<int>(c.error));
  EXPECT_EQ(finished.outcome.reason, c.kind == Kind::kNoResources ? SystemErrorText(c.error) : "");
  EXPECT_EQ(finished.output, "");
}

template <DWORD kError>
BOOL WINAPI RefusedPipe(PHANDLE, PHANDLE, LPSECURITY_ATTRIBUTES, DWORD) {
  SetLastError(kError);
  return FALSE;
}

template <DWORD kError>
BOOL WINAPI RefusedProcess(LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                           DWORD, LPVOID, LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION) {
  SetLastError(kError);
  return FALSE;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedStartTest,
    testing::Values(RefusedStartCase{"PipeOutOfHandles",
                                     [](SystemCalls& calls) {
                                       calls.CreatePipe = RefusedPipe<ERROR_TOO_MANY_OPEN_FILES>;
                                     },
                                     Kind::kNoResources, ERROR_TOO_MANY_OPEN_FILES},
                    RefusedStartCase{"PipeOutOfMemory",
                                     [](SystemCalls& calls) {
                                       calls.CreatePipe = RefusedPipe<ERROR_NOT_ENOUGH_MEMORY>;
                                     },
                                     Kind::kNoResources, ERROR_NOT_ENOUGH_MEMORY},
                    RefusedStartCase{"ProcessOutOfResources",
                                     [](SystemCalls& calls) {
                                       calls.CreateProcessW =
                                           RefusedProcess<ERROR_NO_SYSTEM_RESOURCES>;
                                     },
                                     Kind::kNoResources, ERROR_NO_SYSTEM_RESOURCES},
                    RefusedStartCase{"ProcessOverTheCommitLimit",
                                     [](SystemCalls& calls) {
                                       calls.CreateProcessW =
                                           RefusedProcess<ERROR_COMMITMENT_LIMIT>;
                                     },
                                     Kind::kNoResources, ERROR_COMMITMENT_LIMIT},
                    RefusedStartCase{"ProcessRefusedForGood",
                                     [](SystemCalls& calls) {
                                       calls.CreateProcessW = RefusedProcess<ERROR_ACCESS_DENIED>;
                                     },
                                     Kind::kCouldNotStart, ERROR_ACCESS_DENIED}),
    test_support::CaseName());

// ---------------------------------------------------------------- output

// Reads deliver one byte at a time.
int reads = 0;
BOOL WINAPI ShortRead(HANDLE file, LPVOID buffer, DWORD count, LPDWORD got,
                      LPOVERLAPPED overlapped) {
  ++reads;
  return ::ReadFile(file, buffer, std::min<DWORD>(count, 1), got, overlapped);
}

class PipeReadTest : public FaultTest, public testing::Test {};

TEST_F(PipeReadTest, ShortReadsLoseNoByte) {
  SystemParts platform;
  system_calls.ReadFile = ShortRead;
  reads = 0;

  platform.commands.StartCommand("echo first line& echo second line& echo third line", {});
  const FinishedCommand finished = test_support::NextFinished(platform.commands);

  const std::string expected = "first line\r\nsecond line\r\nthird line\r\n";
  EXPECT_EQ(finished.outcome.kind, Kind::kExited);
  EXPECT_EQ(finished.output, expected);
  EXPECT_GE(reads, static_cast<int>(expected.size())) << "the fault was not reached";
}

// ---------------------------------------------------------------- files

BOOL WINAPI FullDisk(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
  if (written != nullptr) *written = 0;
  SetLastError(ERROR_DISK_FULL);
  return FALSE;
}

struct ReplaceCase {
  const char* label;
  void (*fault)(SystemCalls& calls);
};

class ReplaceFailureTest : public FaultTest, public testing::TestWithParam<ReplaceCase> {};

std::vector<std::string> NamesIn(const TempFolder& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data{};
  HANDLE search = FindFirstFileA((folder.path() + "\\*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = data.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &data));
  FindClose(search);
  return names;
}

TEST_P(ReplaceFailureTest, KeepsTheOldFileAndLeavesNoTemporary) {
  TempFolder folder;
  const std::string path = folder.Path("compile_commands.json");
  WriteFile(path, "old");
  SystemParts platform;
  GetParam().fault(system_calls);

  EXPECT_FALSE(
      platform.files.WriteFileAtomically(path, "new bytes", Files::LinkAtName::kRefused).ok());

  Restore();
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"compile_commands.json"});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ReplaceFailureTest,
    testing::Values(ReplaceCase{"DiskFull", [](SystemCalls& calls) { calls.WriteFile = FullDisk; }},
                    ReplaceCase{"MoveRefused",
                                [](SystemCalls& calls) {
                                  calls.MoveFileExW = [](LPCWSTR, LPCWSTR, DWORD) -> BOOL {
                                    SetLastError(ERROR_NOT_SAME_DEVICE);
                                    return FALSE;
                                  };
                                  calls.ReplaceFileW = [](LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID,
                                                          LPVOID) -> BOOL {
                                    SetLastError(ERROR_NOT_SAME_DEVICE);
                                    return FALSE;
                                  };
                                }}),
    test_support::CaseName());

class ResponseFileFaultTest : public FaultTest, public testing::Test {};

TEST_F(ResponseFileFaultTest, FailedWriteIsToldAndTheFileGoes) {
  TempFolder folder;
  const std::string path = folder.Path("VELM.RSP");
  SystemParts platform;
  ASSERT_TRUE(platform.files.CreateOutputFile(path).ok());
  system_calls.WriteFile = FullDisk;

  EXPECT_FALSE(platform.files.WriteOutput("MAIN.OBJ\r\n").ok());

  Restore();
  platform.files.CloseOutputFile();
  platform.files.RemoveOutputFile(path);
  EXPECT_FALSE(EntryExists(path));
}

// A file whose owner is another user, as the system tells it.
DWORD OwnedByAnother(HANDLE, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID* owner, PSID*, PACL*, PACL*,
                     PSECURITY_DESCRIPTOR* descriptor) {
  PSID other = nullptr;
  // A user of another machine's domain: neither velm's user nor a group of it.
  if (!ConvertStringSidToSidW(L"S-1-5-21-1-2-3-1001", &other)) return GetLastError();
  *owner = other;
  *descriptor = other;
  return ERROR_SUCCESS;
}

TEST_F(ResponseFileFaultTest, AFileOfAnotherUserIsLeftAlone) {
  TempFolder folder;
  const std::string path = folder.Path("VELM.RSP");
  WriteFile(path, "planted");
  SystemParts platform;
  system_calls.GetSecurityInfo = OwnedByAnother;

  EXPECT_EQ(platform.files.CreateOutputFile(path).failure, "it belongs to another user");
  platform.files.RemoveOutputFile(path);

  system_calls = kSystemCalls;
  EXPECT_EQ(ReadFile(path), "planted");
}

TEST_F(ResponseFileFaultTest, ADiskFullIsToldInTheSystemsWords) {
  TempFolder folder;
  SystemParts platform;
  system_calls.WriteFile = FullDisk;

  const FileWrite created = platform.files.CreateOutputFile(folder.Path("VELM.RSP"));
  const FileWrite written = platform.files.WriteOutput("MAIN.OBJ\r\n");
  const FileWrite replaced = platform.files.WriteFileAtomically(folder.Path(".velm_log"), "log",
                                                                Files::LinkAtName::kRefused);

  EXPECT_TRUE(created.ok());
  EXPECT_EQ(written.failure, SystemErrorText(ERROR_DISK_FULL));
  EXPECT_EQ(replaced.failure, SystemErrorText(ERROR_DISK_FULL));
  system_calls = kSystemCalls;
  platform.files.CloseOutputFile();
  platform.files.RemoveOutputFile(folder.Path("VELM.RSP"));
}

class LookupFaultTest : public FaultTest, public testing::Test {};

// A folder that may be searched but not listed: the search is refused, and
// the name is opened directly, in any letter case, as on NTFS.
TEST_F(LookupFaultTest, ANameInAFolderThatMayNotBeListedIsOpenedDirectly) {
  TempFolder folder;
  WriteFile(folder.Path("main.c"), "int main;\n");
  SystemParts platform;
  system_calls.FindFirstFileExW = [](LPCWSTR, FINDEX_INFO_LEVELS, LPVOID, FINDEX_SEARCH_OPS, LPVOID,
                                     DWORD) -> HANDLE {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  };

  const FileLookup lookup = platform.files.FindEntry(folder.Path("MAIN.C"));
  const std::optional<std::string> real = platform.files.RealPath(folder.Path("MAIN.C"));
  const FileLookup missing = platform.files.FindEntry(folder.Path("GONE.C"));

  EXPECT_EQ(lookup.result, FileLookup::Result::kFound);
  EXPECT_EQ(real, folder.Path("main.c"));
  EXPECT_EQ(missing.result, FileLookup::Result::kMissing);
}

TEST_F(LookupFaultTest, OutOfHandlesIsTheSystemsReasonNotAMissingFile) {
  TempFolder folder;
  WriteFile(folder.Path("main.c"), "int main;\n");
  SystemParts platform;
  system_calls.FindFirstFileExW = [](LPCWSTR, FINDEX_INFO_LEVELS, LPVOID, FINDEX_SEARCH_OPS, LPVOID,
                                     DWORD) -> HANDLE {
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return INVALID_HANDLE_VALUE;
  };

  const FileLookup lookup = platform.files.FindEntry(folder.Path("MAIN.C"));
  const FileRead read =
      platform.files.ReadFile(folder.Path("MAIN.C"), [](std::string_view) { return true; });

  const std::string reason = SystemErrorText(ERROR_TOO_MANY_OPEN_FILES);
  EXPECT_EQ(lookup.result, FileLookup::Result::kFailed);
  EXPECT_EQ(lookup.failure, reason);
  EXPECT_EQ(read.status, FileRead::Status::kLookupFailed);
  EXPECT_EQ(read.failure, reason);
}

}  // namespace
}  // namespace velm
