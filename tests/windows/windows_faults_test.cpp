// The Windows platform driven down the paths a failing system takes: faults
// put into the real code through its table of system calls.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "common/next_finished.h"
#include "common/scoped_system_calls.h"
#include "platform/faults_contract.h"
#include "platform/system_parts.h"
#include "platform/windows/error_text.h"
#include "platform/windows/system_calls.h"
#include "windows_test_support.h"

namespace velm {

namespace {

// Writes that find the disk full.
BOOL WINAPI FullDisk(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
  // The count is zeroed as well as FALSE returned, so a caller that looks at either one sees that
  // nothing was written. WriteFile permits a null count pointer for overlapped writes, hence the
  // check.
  if (written != nullptr) *written = 0;
  SetLastError(ERROR_DISK_FULL);
  return FALSE;
}

}  // namespace

// The faults of the contract, as Windows gives them.
namespace platform_test {
namespace {

using Kind = CommandOutcome::Kind;

// ---------------------------------------------------------------- starts

template <DWORD kError>
BOOL WINAPI RefusedPipe(PHANDLE, PHANDLE, LPSECURITY_ATTRIBUTES, DWORD) {
  // The error is a template argument, so each instantiation is a plain function with CreatePipe's
  // signature that needs no captured state. Both handles stay as the caller left them.
  SetLastError(kError);
  return FALSE;
}

// Stands in for CreateProcessW alone: the cases that use it leave CreatePipe real, so the refusal
// comes from creating the process. The PROCESS_INFORMATION is not filled in, so it holds no
// handles to close.
template <DWORD kError>
BOOL WINAPI RefusedProcess(LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                           DWORD, LPVOID, LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION) {
  SetLastError(kError);
  return FALSE;
}

// Each case replaces one call and names the outcome expected from its error. The four shortages of
// handles, memory, resources or commit must give kNoResources, while ERROR_ACCESS_DENIED must give
// kCouldNotStart. The error code itself has to come through unchanged in both kinds.
INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedStartTest,
    testing::Values(
        RefusedStartCase{
            "PipeOutOfHandles",
            [](SystemCalls& calls) { calls.CreatePipe = RefusedPipe<ERROR_TOO_MANY_OPEN_FILES>; },
            Kind::kNoResources, static_cast<int>(ERROR_TOO_MANY_OPEN_FILES)},
        RefusedStartCase{
            "PipeOutOfMemory",
            [](SystemCalls& calls) { calls.CreatePipe = RefusedPipe<ERROR_NOT_ENOUGH_MEMORY>; },
            Kind::kNoResources, static_cast<int>(ERROR_NOT_ENOUGH_MEMORY)},
        RefusedStartCase{"ProcessOutOfResources",
                         [](SystemCalls& calls) {
                           calls.CreateProcessW = RefusedProcess<ERROR_NO_SYSTEM_RESOURCES>;
                         },
                         Kind::kNoResources, static_cast<int>(ERROR_NO_SYSTEM_RESOURCES)},
        RefusedStartCase{"ProcessOverTheCommitLimit",
                         [](SystemCalls& calls) {
                           calls.CreateProcessW = RefusedProcess<ERROR_COMMITMENT_LIMIT>;
                         },
                         Kind::kNoResources, static_cast<int>(ERROR_COMMITMENT_LIMIT)},
        RefusedStartCase{
            "ProcessRefusedForGood",
            [](SystemCalls& calls) { calls.CreateProcessW = RefusedProcess<ERROR_ACCESS_DENIED>; },
            Kind::kCouldNotStart, static_cast<int>(ERROR_ACCESS_DENIED)}),
    test_support::CaseName());

// ---------------------------------------------------------------- files

INSTANTIATE_TEST_SUITE_P(
    Faults, ReplaceFailureTest,
    testing::Values(ReplaceCase{"DiskFull", [](SystemCalls& calls) { calls.WriteFile = FullDisk; }},
                    ReplaceCase{"MoveRefused",
                                [](SystemCalls& calls) {
                                  // MoveFileExW and ReplaceFileW are both refused with the same
                                  // error, so the replacement fails whichever of the two it goes
                                  // through.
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

INSTANTIATE_TEST_SUITE_P(Faults, LookupFailureTest,
                         testing::Values(FailingLookupCase{
                             "FindOutOfHandles", "PROGRAM.C",
                             [](SystemCalls& calls) {
                               calls.FindFirstFileExW = [](LPCWSTR, FINDEX_INFO_LEVELS, LPVOID,
                                                           FINDEX_SEARCH_OPS, LPVOID,
                                                           DWORD) -> HANDLE {
                                 // Being out of handles says nothing about whether PROGRAM.C
                                 // exists, so the case expects this code to be reported.
                                 // FindFirstFileExW signals failure by INVALID_HANDLE_VALUE, not
                                 // by a null handle.
                                 SetLastError(ERROR_TOO_MANY_OPEN_FILES);
                                 return INVALID_HANDLE_VALUE;
                               };
                             },
                             static_cast<int>(ERROR_TOO_MANY_OPEN_FILES)}),
                         test_support::CaseName());

}  // namespace
}  // namespace platform_test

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

// ---------------------------------------------------------------- output

// Reads deliver one byte at a time.
int reads = 0;
// Asks the real call for at most one byte: a request for 4096 becomes 1, and a request for 0 stays
// 0. Bytes not taken remain in the pipe for the next read. The leading :: is needed because the
// unqualified name ReadFile also means the test helper brought in above.
BOOL WINAPI ShortRead(HANDLE file, LPVOID buffer, DWORD count, LPDWORD got,
                      LPOVERLAPPED overlapped) {
  ++reads;
  return ::ReadFile(file, buffer, std::min<DWORD>(count, 1), got, overlapped);
}

class PipeReadTest : public FaultTest, public testing::Test {};

TEST_F(PipeReadTest, ShortReadsLoseNoByte) {
  SystemParts platform;
  system_calls.ReadFile = ShortRead;
  // Zeroed before the command starts, so that only reads made for this command are counted.
  reads = 0;

  // No blank stands before the ampersands, since echo would print it and the expected lines end
  // right after their text.
  platform.commands.StartCommand("echo first line& echo second line& echo third line", {});
  const FinishedCommand finished = test_support::NextFinished(platform.commands);

  const std::string expected = "first line\r\nsecond line\r\nthird line\r\n";
  EXPECT_EQ(finished.outcome.kind, Kind::kExited);
  EXPECT_EQ(finished.output, expected);
  // The output is 12 + 13 + 12 = 37 bytes, and at one byte a read it takes at least 37 calls. More
  // are allowed, because finding the end of the pipe may cost a further read. Without this check
  // the test would also pass if the output were read without going through the replaced call.
  EXPECT_GE(reads, static_cast<int>(expected.size())) << "the fault was not reached";
}

// ---------------------------------------------------------------- files

class ResponseFileFaultTest : public FaultTest, public testing::Test {};

// The file is created with the real calls and the fault is put in only afterwards, so the one step
// that can meet the full disk is the write. The failed write leaves the file open, and the usual
// close and removal must still get rid of it.
TEST_F(ResponseFileFaultTest, FailedWriteIsToldAndTheFileGoes) {
  TempFolder folder;
  const std::string path = folder.Path("VELM.RSP");
  SystemParts platform;
  ASSERT_TRUE(platform.files.CreateOutputFile(path).ok());
  system_calls.WriteFile = FullDisk;

  EXPECT_FALSE(platform.files.WriteOutput("MAIN.OBJ\r\n").ok());

  // The real calls come back before the cleanup, so closing and removing are not disturbed by the
  // fault.
  Restore();
  platform.files.CloseOutputFile();
  platform.files.RemoveOutputFile(path);
  EXPECT_FALSE(EntryExists(path));
}

// Here the fault is in place before the file is created. Creation must still succeed, as it has no
// bytes to write, and the failure shows first in WriteOutput. The atomic write goes through the
// same failing call and must give the same text.
TEST_F(ResponseFileFaultTest, ADiskFullIsToldInTheSystemsWords) {
  TempFolder folder;
  SystemParts platform;
  system_calls.WriteFile = FullDisk;

  const FileWrite created = platform.files.CreateOutputFile(folder.Path("VELM.RSP"));
  const FileWrite written = platform.files.WriteOutput("MAIN.OBJ\r\n");
  const FileWrite replaced = platform.files.WriteFileAtomically(folder.Path(".velm_log"), "log",
                                                                Files::LinkAtName::kRefused);

  EXPECT_TRUE(created.ok());
  // The expected text is asked of SystemErrorText, not spelled out, because Windows words its
  // messages in the language of the system.
  EXPECT_EQ(written.failure, SystemErrorText(ERROR_DISK_FULL));
  EXPECT_EQ(replaced.failure, SystemErrorText(ERROR_DISK_FULL));
  // Puts the whole table back by hand, so that the open response file can be closed and removed
  // with the real calls.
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
    // This error, unlike the handle shortage in the lookup case above, must not end the lookup: it
    // only means that the folder cannot be searched.
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  };

  const FileLookup lookup = platform.files.FindEntry(folder.Path("MAIN.C"));
  const std::optional<std::string> real = platform.files.RealPath(folder.Path("MAIN.C"));
  // The search for GONE.C is refused with the same error as the one for MAIN.C, so only the direct
  // opening can tell the two apart. A refused search must count neither as found nor as missing.
  const FileLookup missing = platform.files.FindEntry(folder.Path("GONE.C"));

  EXPECT_EQ(lookup.result, FileLookup::Result::kFound);
  // The path was asked for as MAIN.C and must come back as main.c, the spelling on disk. The
  // refused search cannot supply that spelling, so it has to come from the file that was opened.
  EXPECT_EQ(real, folder.Path("main.c"));
  EXPECT_EQ(missing.result, FileLookup::Result::kMissing);
}

}  // namespace
}  // namespace velm
