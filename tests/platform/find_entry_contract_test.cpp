// Names looked up on a real disk, as every system answers them: the name as
// written, in other letter case, with wildcards, and names that lead
// nowhere.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/find_entry_contract.h"
#include "platform/system_parts.h"

namespace velm::platform_test {

const char* const kNamesInEveryDirectory[] = {"SUB/MAIN.BAS", "ONLY/ZZZ",        "MIXED/DEEP.BAS",
                                              "EMPTY/.Z",     "NOSUCH/MAIN.BAS", "NOTHING.BAS"};

namespace {

// 2024-03-15 10:30, when the first entry was written.
constexpr std::int64_t kFirstWritten = 1710498600;

// The DOS words of a moment a whole number of minutes after the first
// entry's, in UTC.
FileStamp StampOf(Moment moment) {
  const auto minute = static_cast<std::uint32_t>(30 + (moment.seconds - kFirstWritten) / 60);
  return static_cast<FileStamp>(0x586Fu << 16 | 10u << 11 | minute << 5);
}

}  // namespace

void FindEntryTest::SetUp() {
  for (const char* sub : {"sub", "Tools", "only", "Mixed", "empty"}) {
    MakeFolder(folder_.Path(sub));
  }
  std::vector<const char*> files = {"sub/main.bas",   "B0.obj",     "a1.obj",  "only/zzz",
                                    "Mixed/Deep.BAS", "secret.txt", ".hidden", "empty/.z"};
  files.insert(files.end(), GetParam().more_files.begin(), GetParam().more_files.end());
  // A minute on for each entry.
  std::int64_t when = kFirstWritten;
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
  const FileLookup entry = platform.files.FindEntry(folder_.Path(c.written));

  if (c.expected == nullptr) {
    EXPECT_EQ(entry.result, FileLookup::Result::kMissing);
    return;
  }
  ASSERT_EQ(entry.result, FileLookup::Result::kFound);
  const Moment modified = modified_.at(c.expected);
  EXPECT_EQ(entry.fine_time, FineTimeOf(modified))
      << c.written << " found another entry than " << c.expected;
  EXPECT_EQ(entry.stamp, StampOf(modified)) << c.written;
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
    testing::Values(LookupCase{"AsWritten", "sub/main.bas", "sub/main.bas"},
                    LookupCase{"InCapitals", "SUB/MAIN.BAS", "sub/main.bas"},
                    LookupCase{"PartlyInCapitals", "sub/MAIN.bas", "sub/main.bas"},
                    LookupCase{"FolderAndFileInOtherCase", "mixed/deep.bas", "Mixed/Deep.BAS"},
                    LookupCase{"FolderInCapitals", "TOOLS", "Tools"},
                    LookupCase{"QuestionMark", "?0.OBJ", "B0.obj"},
                    LookupCase{"StarInOtherCase", "b*", "B0.obj"},
                    LookupCase{"StarInAFolder", "only/*", "only/zzz"},
                    LookupCase{"QuestionMarkTooFew", "only/?", nullptr},
                    LookupCase{"QuestionMarksTooFew", "only/??", nullptr},
                    LookupCase{"DotNameInCapitals", ".HIDDEN", ".hidden"},
                    // Hidden entries count as any other.
                    LookupCase{"HiddenEntry", "SECRET.TXT", "secret.txt"},
                    // '.' and '..' never match.
                    LookupCase{"StarMatchesADotName", "empty/*", "empty/.z"},
                    LookupCase{"Missing", "nothing.bas", nullptr},
                    LookupCase{"InAMissingFolder", "nosuch/main.bas", nullptr}),
    test_support::CaseName());

}  // namespace velm::platform_test
