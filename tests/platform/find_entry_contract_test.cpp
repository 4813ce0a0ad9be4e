// Names looked up on a real disk, as every system answers them: the name as
// written, in other letter case, with wildcards, and names that lead
// nowhere.

#include <gtest/gtest.h>

#include <string>

#include "platform/find_entry_contract.h"
#include "platform/system_parts.h"

namespace velm::platform_test {

const char* const kNamesInEveryDirectory[] = {"SUB/MAIN.BAS", "ONLY/ZZZ",        "MIXED/DEEP.BAS",
                                              "EMPTY/.Z",     "NOSUCH/MAIN.BAS", "NOTHING.BAS"};

void FindEntryTest::SetUp() {
  for (const char* sub : {"sub", "Tools", "only", "Mixed", "empty"}) {
    MakeFolder(folder_.Path(sub));
  }
  std::vector<const char*> files = {"sub/main.bas",   "B0.obj",     "a1.obj",  "only/zzz",
                                    "Mixed/Deep.BAS", "secret.txt", ".hidden", "empty/.z"};
  files.insert(files.end(), GetParam().more_files.begin(), GetParam().more_files.end());
  // 2024-03-15 10:30, a minute on for each entry.
  std::int64_t when = 1710498600;
  for (const char* file : files) {
    WriteFile(folder_.Path(file), "x");
    SetModificationTime(folder_.Path(file), {when});
    modified_[file] = {when};
    when += 60;
  }
  MarkHidden(folder_.Path("secret.txt"));
  MarkHidden(folder_.Path("empty/.z"));
  for (const auto& [name, target] : GetParam().links) MakeSymbolicLink(target, folder_.Path(name));
  // The folder last, as the files created in it change its time.
  SetModificationTime(folder_.Path("Tools"), {when});
  modified_["Tools"] = {when};
}

void FindEntryTest::ExpectFound(SystemParts& platform) {
  const LookupCase& c = GetParam();
  const FileLookup entry = platform.files.FindEntry(folder_.Path(c.label));

  if (c.expected == nullptr) {
    EXPECT_EQ(entry.result, FileLookup::Result::kMissing);
    return;
  }
  ASSERT_EQ(entry.result, FileLookup::Result::kFound);
  EXPECT_EQ(entry.fine_time, FineTimeOf(modified_.at(c.expected)))
      << "found another entry than " << c.expected;
}

TEST_P(FindEntryTest, FindsTheEntryTheNameStandsFor) {
  SystemParts platform;
  ExpectFound(platform);
}

// Once a directory has been read, a name it lists in no letter case is
// missing without a look on disk: the answers stay those of a fresh lookup.
TEST_P(FindEntryTest, FindsTheSameWhenEveryDirectoryWasReadBefore) {
  SystemParts platform;
  for (const char* name : kNamesInEveryDirectory) platform.files.FindEntry(folder_.Path(name));
  ExpectFound(platform);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FindEntryTest,
    testing::Values(LookupCase{"sub/main.bas", "sub/main.bas"},
                    LookupCase{"SUB/MAIN.BAS", "sub/main.bas"},
                    LookupCase{"sub/MAIN.bas", "sub/main.bas"},
                    LookupCase{"mixed/deep.bas", "Mixed/Deep.BAS"}, LookupCase{"TOOLS", "Tools"},
                    LookupCase{"?0.OBJ", "B0.obj"}, LookupCase{"b*", "B0.obj"},
                    LookupCase{"only/*", "only/zzz"}, LookupCase{"only/?", nullptr},
                    LookupCase{"only/??", nullptr},
                    // Hidden entries count as any other.
                    LookupCase{".HIDDEN", ".hidden"}, LookupCase{"SECRET.TXT", "secret.txt"},
                    // '.' and '..' never match.
                    LookupCase{"empty/*", "empty/.z"}, LookupCase{"nothing.bas", nullptr},
                    LookupCase{"nosuch/main.bas", nullptr}),
    [](const auto& info) { return "Name" + std::to_string(info.index); });

}  // namespace velm::platform_test
