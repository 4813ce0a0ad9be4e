// The Windows platform on real files: stamps, lookup, the script input and
// the response file.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/labelled_cases.h"
#include "platform/system_parts.h"
#include "platform/windows/error_text.h"
#include "platform/windows/wide_text.h"
#include "windows_test_support.h"

namespace velm {
namespace {

using namespace windows_tests;

bool Found(const FileLookup& lookup) { return lookup.result == FileLookup::Result::kFound; }

ModificationTime ModificationTimeOf(const FILETIME& time) {
  return static_cast<ModificationTime>(static_cast<std::uint64_t>(time.dwHighDateTime) << 32 |
                                       time.dwLowDateTime);
}

// Cases print as their label when a test fails.
using test_support::PrintTo;

std::wstring Wide(const std::string& path) { return WideFromUtf8(path); }

// ---------------------------------------------------------------- stamps

struct StampCase {
  const char* label;
  FILETIME written;
  std::uint16_t date;
  std::uint16_t time;
};

class StampTest : public testing::TestWithParam<StampCase> {};

TEST_P(StampTest, PacksTheLastWriteTimeAsDosWordsAndKeepsTheFineTime) {
  const StampCase& c = GetParam();
  TempFolder folder;
  WriteFile(folder.Path("file.bas"), "x");
  SetLastWriteTime(folder.Path("file.bas"), c.written);
  SystemParts platform;

  const FileLookup entry = platform.files.FindEntry(folder.Path("FILE.BAS"));

  ASSERT_TRUE(Found(entry));
  EXPECT_EQ(entry.stamp, static_cast<FileStamp>(static_cast<std::uint32_t>(c.date) << 16 | c.time));
  EXPECT_EQ(entry.fine_time, ModificationTimeOf(c.written));
}

INSTANTIATE_TEST_SUITE_P(
    Times, StampTest,
    testing::Values(
        // 2024-03-15 10:31:07.5: the seconds are halved, the rest dropped.
        StampCase{"Ordinary", FileTimeOf(2024, 3, 15, 10, 31, 7, 500), 0x586F, 0x53E3},
        StampCase{"Before1980", FileTimeOf(1975, 6, 1, 12, 0, 0), 0x0021, 0},
        StampCase{"LastSecondBefore1980", FileTimeOf(1979, 12, 31, 23, 59, 59), 0x0021, 0},
        StampCase{"FirstMomentOf1980", FileTimeOf(1980, 1, 1, 0, 0, 0), 0x0021, 0},
        StampCase{"LastPackableMoment", FileTimeOf(2107, 12, 31, 23, 59, 59), 0xFF9F, 0xBF7D},
        StampCase{"After2107", FileTimeOf(2108, 1, 1, 0, 0, 0), 0xFF9F, 0xBF7D}),
    test_support::CaseName());

// Within one two-second unit the stamps are equal; the fine time still
// tells which file was written later.
TEST(StampResolution, FineTimeOrdersEqualStamps) {
  TempFolder folder;
  WriteFile(folder.Path("a"), "");
  WriteFile(folder.Path("b"), "");
  SetLastWriteTime(folder.Path("a"), FileTimeOf(2024, 3, 15, 10, 30, 0, 100));
  SetLastWriteTime(folder.Path("b"), FileTimeOf(2024, 3, 15, 10, 30, 1, 900));
  SystemParts platform;

  const FileLookup a = platform.files.FindEntry(folder.Path("a"));
  const FileLookup b = platform.files.FindEntry(folder.Path("b"));

  EXPECT_EQ(a.stamp, b.stamp);
  EXPECT_LT(a.fine_time, b.fine_time);
}

// ---------------------------------------------------------------- lookup

struct LookupCase {
  const char* label;  // the name looked up
  int entry;          // which entry is found (each its own minute); -1: missing
};

// The last-write time of entry number n, which tells the test which one
// was found.
FILETIME TimeOfEntry(int n) { return FileTimeOf(2024, 3, 15, 10, n, 0); }

class FindEntryTest : public testing::TestWithParam<LookupCase> {
 protected:
  void SetUp() override {
    for (const char* sub : {"sub", "Tools", "only", "Mixed", "empty"}) {
      MakeFolder(folder_.Path(sub));
    }
    int n = 1;
    for (const char* file : {"sub\\main.bas", "B0.obj", "a1.obj", "only\\zzz", "Mixed\\Deep.BAS",
                             "secret.txt", "empty\\.z"}) {
      WriteFile(folder_.Path(file), "x");
      SetLastWriteTime(folder_.Path(file), TimeOfEntry(n++));
    }
    // The folder last, as the files created in it change its time.
    SetLastWriteTime(folder_.Path("Tools"), TimeOfEntry(0));
    ASSERT_TRUE(
        SetFileAttributesW(Wide(folder_.Path("secret.txt")).c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesW(Wide(folder_.Path("empty\\.z")).c_str(), FILE_ATTRIBUTE_HIDDEN));
  }

  TempFolder folder_;
};

TEST_P(FindEntryTest, FindsTheEntryTheNameStandsFor) {
  const LookupCase& c = GetParam();
  SystemParts platform;

  const FileLookup entry = platform.files.FindEntry(folder_.Path(c.label));

  if (c.entry < 0) {
    EXPECT_EQ(entry.result, FileLookup::Result::kMissing);
    return;
  }
  ASSERT_TRUE(Found(entry));
  EXPECT_EQ(entry.fine_time, ModificationTimeOf(TimeOfEntry(c.entry))) << "found another entry";
}

INSTANTIATE_TEST_SUITE_P(
    Names, FindEntryTest,
    testing::Values(LookupCase{"sub\\main.bas", 1}, LookupCase{"SUB\\MAIN.BAS", 1},
                    LookupCase{"sub/MAIN.bas", 1}, LookupCase{"mixed\\deep.bas", 5},
                    LookupCase{"TOOLS", 0},
                    // The system's own order: letter case does not count.
                    LookupCase{"*.OBJ", 3}, LookupCase{"?0.OBJ", 2}, LookupCase{"b*", 2},
                    LookupCase{"only\\*", 4}, LookupCase{"only\\?", -1}, LookupCase{"only\\??", -1},
                    // '.' and '..' never match; hidden entries count as any other.
                    LookupCase{"empty\\*", 7}, LookupCase{"SECRET.TXT", 6},
                    LookupCase{"nothing.bas", -1}, LookupCase{"nosuch\\main.bas", -1}),
    [](const auto& info) { return "Name" + std::to_string(info.index); });

// ---------------------------------------------------------------- input

class InputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // Larger than a reader asks for at a time, in a pattern that does not
    // repeat at any power of two.
    for (int i = 0; i < 200000; ++i) content_ += static_cast<char>(i * 7 % 251);
    WriteFile(folder_.Path("big.txt"), content_);
  }

  static std::string ReadNext(InputFile& input, int count) {
    std::string piece(static_cast<std::size_t>(count), '\0');
    const int got = input.Read(piece.data(), count);
    piece.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return piece;
  }

  TempFolder folder_;
  std::string content_;
  SystemParts platform_;
};

TEST_F(InputFileTest, ReadsOfAnySizeContinueWhereTheLastEnded) {
  std::unique_ptr<InputFile> input = platform_.files.OpenInputFile(folder_.Path("BIG.TXT"));
  ASSERT_NE(input, nullptr);
  std::size_t position = 0;
  for (int count : {1, 65535, 131072, 10000, 128}) {
    const std::string expected = content_.substr(position, static_cast<std::size_t>(count));
    EXPECT_EQ(ReadNext(*input, count), expected) << "at " << position;
    position += expected.size();
  }
  EXPECT_EQ(position, content_.size());

  // Opening again starts at the first byte.
  input = platform_.files.OpenInputFile(folder_.Path("big.txt"));
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(ReadNext(*input, 300), content_.substr(0, 300));
}

TEST_F(InputFileTest, OnlyARegularFileOpens) {
  MakeFolder(folder_.Path("dir.bas"));
  EXPECT_EQ(platform_.files.OpenInputFile(folder_.Path("none.txt")), nullptr);
  EXPECT_EQ(platform_.files.OpenInputFile(folder_.Path("DIR.BAS")), nullptr);
}

TEST(ReadFile, ReadsAFileAndRefusesAFolder) {
  TempFolder folder;
  WriteFile(folder.Path("Main.d"), "main.o: main.c\r\n");
  MakeFolder(folder.Path("dir.d"));
  SystemParts platform;
  std::string bytes;
  const auto take = [&bytes](std::string_view piece) {
    bytes.append(piece);
    return true;
  };

  EXPECT_EQ(platform.files.ReadFile(folder.Path("MAIN.D"), take).status, FileRead::Status::kRead);
  EXPECT_EQ(bytes, "main.o: main.c\r\n");
  EXPECT_EQ(platform.files.ReadFile(folder.Path("dir.d"), take).status,
            FileRead::Status::kNotRegular);
  EXPECT_EQ(platform.files.ReadFile(folder.Path("none.d"), take).status,
            FileRead::Status::kMissing);
}

// ---------------------------------------------------------------- output

TEST(OutputFile, EmptiesAnExistingFileWritesAndDeletes) {
  TempFolder folder;
  const std::string path = folder.Path("VELM.RSP");
  WriteFile(path, "an older and longer content");
  SystemParts platform;

  ASSERT_TRUE(platform.files.CreateOutputFile(path).ok());
  EXPECT_TRUE(platform.files.WriteOutput("A.OBJ+\r\n").ok());
  EXPECT_TRUE(platform.files.CloseOutputFile().ok());
  EXPECT_EQ(ReadFile(path), "A.OBJ+\r\n");

  platform.files.RemoveOutputFile(path);
  EXPECT_FALSE(EntryExists(path));
}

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

struct RefusedCase {
  const char* label;
  void (*plant)(const TempFolder& folder, SystemParts& platform);
  std::string reason;
};

class OutputRefusalTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(OutputRefusalTest, LeavesTheEntryAlone) {
  TempFolder folder;
  WriteFile(folder.Path("precious"), "keep me");
  SystemParts platform;
  GetParam().plant(folder, platform);
  const std::wstring name = Wide(folder.Path("VELM.RSP"));
  const DWORD attributes_before = GetFileAttributesW(name.c_str());
  const std::optional<std::string> before = ReadFile(folder.Path("VELM.RSP"));

  EXPECT_EQ(platform.files.CreateOutputFile(folder.Path("VELM.RSP")).failure, GetParam().reason);
  EXPECT_FALSE(platform.files.WriteOutput("written").ok());
  platform.files.RemoveOutputFile(folder.Path("VELM.RSP"));

  ASSERT_TRUE(EntryExists(folder.Path("VELM.RSP"))) << "the entry was removed";
  EXPECT_EQ(GetFileAttributesW(name.c_str()), attributes_before);
  EXPECT_EQ(ReadFile(folder.Path("VELM.RSP")), before);
  EXPECT_EQ(ReadFile(folder.Path("precious")), "keep me");
}

INSTANTIATE_TEST_SUITE_P(
    Entries, OutputRefusalTest,
    testing::Values(RefusedCase{"Folder",
                                [](const TempFolder& folder, SystemParts&) {
                                  MakeFolder(folder.Path("VELM.RSP"));
                                },
                                "it is not a regular file"},
                    RefusedCase{"SecondName",
                                [](const TempFolder& folder, SystemParts&) {
                                  ASSERT_TRUE(CreateHardLinkW(Wide(folder.Path("VELM.RSP")).c_str(),
                                                              Wide(folder.Path("precious")).c_str(),
                                                              nullptr));
                                },
                                SystemErrorText(ERROR_TOO_MANY_LINKS)},
                    // The response file named like the script: velm must not overwrite
                    // the file it reads.
                    RefusedCase{"TheInputFile",
                                [](const TempFolder& folder, SystemParts& platform) {
                                  WriteFile(folder.Path("velm.rsp"), "'begin make\r\n");
                                  std::unique_ptr<InputFile> input =
                                      platform.files.OpenInputFile(folder.Path("velm.rsp"));
                                  ASSERT_NE(input, nullptr);
                                  char buffer[64];
                                  input->Read(buffer, 64);
                                },
                                "it is the script file"}),
    test_support::CaseName());

// Another run's file, open as that run keeps it while its linker runs.
TEST(OutputFile, AFileAnotherRunHoldsIsLeftAlone) {
  TempFolder folder;
  const std::string path = folder.Path("VELM.RSP");
  WriteFile(path, "another run's");
  HANDLE held = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  SystemParts platform;

  EXPECT_EQ(platform.files.CreateOutputFile(path).failure, "another velm run is using it");
  platform.files.RemoveOutputFile(path);
  CloseHandle(held);

  EXPECT_EQ(ReadFile(path), "another run's");
}

// A file put in place of the one velm created is not velm's to delete.
TEST(OutputFile, AReplacedFileIsLeftAlone) {
  TempFolder folder;
  const std::string path = folder.Path("VELM.RSP");
  SystemParts platform;
  ASSERT_TRUE(platform.files.CreateOutputFile(path).ok());
  ASSERT_TRUE(platform.files.CloseOutputFile().ok());

  ASSERT_TRUE(MoveFileW(Wide(path).c_str(), Wide(folder.Path("moved")).c_str()));
  WriteFile(path, "another run's");
  platform.files.RemoveOutputFile(path);

  EXPECT_EQ(ReadFile(path), "another run's");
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

}  // namespace
}  // namespace velm

namespace velm {
namespace {

using namespace windows_tests;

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
