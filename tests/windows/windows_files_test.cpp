// The Windows platform on real files, as Windows alone has them: the entries
// it refuses to write the response file through, the sharing that keeps
// other runs out, the temporaries of ended runs, lookups done ahead; and the
// names it alone finds.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/labelled_cases.h"
#include "platform/find_entry_contract.h"
#include "platform/output_file_contract.h"
#include "platform/system_parts.h"
#include "platform/windows/error_text.h"
#include "platform/windows/wide_text.h"
#include "windows_test_support.h"

namespace velm {

namespace platform_test {
namespace {

// What Windows answers of its own: names written with backslashes, and
// entries in the system's order, where letter case does not count.
INSTANTIATE_TEST_SUITE_P(
    WindowsNames, FindEntryTest,
    testing::Values(LookupCase{"Backslash", "sub\\main.bas", "sub/main.bas"},
                    LookupCase{"BackslashInCapitals", "SUB\\MAIN.BAS", "sub/main.bas"},
                    LookupCase{"BackslashFolderAndFileInOtherCase", "mixed\\deep.bas",
                               "Mixed/Deep.BAS"},
                    LookupCase{"StarTakesTheFirstInTheSystemsOrder", "*.OBJ", "a1.obj"},
                    LookupCase{"BackslashStarInAFolder", "only\\*", "only/zzz"},
                    LookupCase{"BackslashQuestionMarkTooFew", "only\\?", nullptr},
                    LookupCase{"BackslashQuestionMarksTooFew", "only\\??", nullptr},
                    LookupCase{"BackslashStarMatchesADotName", "empty\\*", "empty/.z"},
                    LookupCase{"BackslashInAMissingFolder", "nosuch\\main.bas", nullptr}),
    test_support::CaseName());

// The script in other letter case than the response file's name.
INSTANTIATE_TEST_SUITE_P(WindowsEntries, OutputRefusalTest,
                         testing::Values(RefusedCase{
                             "TheInputFileInOtherLetterCase",
                             [](const Folder& folder, SystemParts& platform) {
                               WriteFile(folder.Path("velm.rsp"), "'begin make\r\n");
                               std::unique_ptr<InputFile> input =
                                   platform.files.OpenInputFile(folder.Path("velm.rsp"));
                               ASSERT_NE(input, nullptr);
                               char buffer[64];
                               input->Read(buffer, 64);
                             },
                             "it is the script file"}),
                         test_support::CaseName());

}  // namespace
}  // namespace platform_test

namespace {

using namespace windows_tests;

std::wstring Wide(const std::string& path) { return WideFromUtf8(path); }

// ---------------------------------------------------------------- output

// The lock: nobody may open the file while it is written; then the linker
// may read it, but no other run may open it to write.
TEST(OutputFile, OthersMayOnlyReadItOnceWritten) {
  TempFolder folder;
  const std::wstring path = Wide(folder.Path("VELM.RSP"));
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  auto opens = [&](DWORD access, DWORD share) {
    HANDLE file = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
  };
  SystemParts platform;

  ASSERT_TRUE(platform.files.CreateOutputFile(folder.Path("VELM.RSP")).ok());
  ASSERT_TRUE(platform.files.WriteOutput("A.OBJ\r\n").ok());
  EXPECT_FALSE(opens(GENERIC_READ, kShareAll)) << "read while written";
  ASSERT_TRUE(platform.files.CloseOutputFile().ok());
  // As the C runtime opens a file to read it.
  EXPECT_TRUE(opens(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE));
  EXPECT_FALSE(opens(GENERIC_WRITE, 0)) << "another run could write it";
  EXPECT_EQ(ReadFile(folder.Path("VELM.RSP")), "A.OBJ\r\n");

  platform.files.RemoveOutputFile(folder.Path("VELM.RSP"));
  EXPECT_FALSE(EntryExists(folder.Path("VELM.RSP")));
}

// The process id of a process that has ended: cmd.exe, run and waited for.
DWORD EndedProcessId() {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  wchar_t line[] = L"cmd.exe /c exit 0";
  if (!CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started)) {
    return 0;
  }
  WaitForSingleObject(started.hProcess, INFINITE);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return started.dwProcessId;
}

// Windows has no file without a name: a run ended while it wrote one leaves
// its temporary, and the next replacement of that file removes it, but not
// the temporary of a run that goes on.
TEST(ReplacedFile, TheTemporariesOfEndedRunsAreRemoved) {
  TempFolder folder;
  const DWORD ended = EndedProcessId();
  ASSERT_NE(ended, 0u);
  const std::string left = "..velm_log.velm-" + std::to_string(ended) + "-0";
  const std::string live = "..velm_log.velm-" + std::to_string(GetCurrentProcessId()) + "-99";
  WriteFile(folder.Path(left), "partial");
  WriteFile(folder.Path(live), "being written");
  SystemParts platform;

  ASSERT_TRUE(platform.files
                  .WriteFileAtomically(folder.Path(".velm_log"), "log", Files::LinkAtName::kRefused)
                  .ok());

  EXPECT_FALSE(EntryExists(folder.Path(left)));
  EXPECT_EQ(ReadFile(folder.Path(live)), "being written");
  EXPECT_EQ(ReadFile(folder.Path(".velm_log")), "log");
}

// Lookups done ahead, side by side, answer as the lookups would, and stop
// counting once velm writes a file.
TEST(LookupsAhead, AnswerAsTheLookupsWouldUntilVelmWritesAFile) {
  TempFolder folder;
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) {
    const std::string module = "m" + std::to_string(i);
    WriteFile(folder.Path(module + ".c"), "x");
    if (i % 3 != 0) WriteFile(folder.Path(module + ".o"), "x");
    names.push_back(folder.Path(module + ".c"));
    names.push_back(folder.Path(module + ".O"));
    names.push_back(folder.Path(module + ".d"));
  }
  const std::vector<std::string_view> views(names.begin(), names.end());
  SystemParts ahead;
  SystemParts plain;
  ahead.files.LookAhead(views);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i % 6 == 5) continue;
    const FileLookup found = ahead.files.FindEntry(names[i]);
    const FileLookup expected = plain.files.FindEntry(names[i]);
    EXPECT_EQ(found.result, expected.result) << names[i];
    EXPECT_EQ(found.fine_time, expected.fine_time) << names[i];
  }

  ahead.files.LookAhead(views);
  SetLastWriteTime(names[0], FileTimeOf(2030, 1, 2, 3, 4, 5));
  ASSERT_TRUE(
      ahead.files.WriteFileAtomically(folder.Path("log"), "x", Files::LinkAtName::kRefused).ok());
  EXPECT_EQ(ahead.files.FindEntry(names[0]).fine_time, plain.files.FindEntry(names[0]).fine_time);
}

}  // namespace
}  // namespace velm
