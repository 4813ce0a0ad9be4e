// Looking names up on a POSIX disk: what only it answers, the listings the
// letter-case fallback keeps, and the spellings tried in a large folder.

#include "platform/system_parts.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/labelled_cases.h"
#include "platform/find_entry_contract.h"
#include "platform/posix/find_entry.h"
#include "posix/posix_test_support.h"

namespace velm {

namespace platform_test {

// What a POSIX system answers of its own: entries in byte order, names
// that differ in letter case alone, and symbolic links.
INSTANTIATE_TEST_SUITE_P(
    PosixNames, FindEntryTest,
    testing::Values(
        LookupCase{
            "OneOfTwoInOtherCaseAsWritten", "case.txt", "case.txt", {"Case.txt", "case.txt"}},
        LookupCase{"OneOfTwoInOtherCaseTheFirstInByteOrder",
                   "CASE.TXT",
                   "Case.txt",
                   {"Case.txt", "case.txt"}},
        LookupCase{"StarTakesTheFirstInByteOrder", "*.OBJ", "B0.obj"},
        LookupCase{"QuestionMarkTakesTheFirstInByteOrder", "?1.obj", "a1.obj", {"b1.obj"}},
        LookupCase{"StarInOtherCaseTakesTheFirstInByteOrder", "b*", "B0.obj", {"b1.obj"}},
        LookupCase{"DanglingLink", "gone.bas", nullptr, {}, {{"gone.bas", "nowhere.bas"}}},
        LookupCase{
            "DanglingLinkInCapitals", "GONE.BAS", nullptr, {}, {{"gone.bas", "nowhere.bas"}}},
        LookupCase{"DanglingLinkByAStar", "gone*", nullptr, {}, {{"gone.bas", "nowhere.bas"}}},
        LookupCase{
            "LinkInCapitals", "LINK.BAS", "sub/main.bas", {}, {{"link.bas", "sub/main.bas"}}}),
    test_support::CaseName());

}  // namespace platform_test

namespace {

// The letter-case fallback reads a directory once (for names of too many
// letters to try their spellings); whatever velm does that may change a
// directory (a command run or started, its own output file) makes it read
// again, so a lookup after it sees the change.
struct ListingCase {
  const char* label;
  // Changes the directory through the platform: "newer.bas" appears,
  // "older.bas" goes.
  void (*change)(SystemParts& platform, const std::string& directory);
};

class DirectoryListingTest : public testing::TestWithParam<ListingCase> {
 protected:
  void SetUp() override { WriteFile(dir_.Path("older.bas"), "x"); }

  bool FoundIn(SystemParts& platform, const char* name) {
    return Found(platform.files.FindEntry(dir_.Path(name)));
  }

  TempDir dir_;
};

TEST(DirectoryListing, IsKeptWhileVelmChangesNothing) {
  TempDir dir;
  WriteFile(dir.Path("older.bas"), "x");
  SystemParts platform;
  ASSERT_TRUE(Found(platform.files.FindEntry(dir.Path("OLDER.BAS"))));

  // Made behind velm's back: the listing read for OLDER.BAS does not show
  // it, in any letter case, until velm runs a command or writes a file.
  WriteFile(dir.Path("newer.bas"), "x");
  EXPECT_FALSE(Found(platform.files.FindEntry(dir.Path("NEWER.BAS"))));
  EXPECT_FALSE(Found(platform.files.FindEntry(dir.Path("newer.bas"))));
  // A name it holds is still looked up on disk.
  ASSERT_EQ(unlink(dir.Path("older.bas").c_str()), 0);
  EXPECT_FALSE(Found(platform.files.FindEntry(dir.Path("older.bas"))));
}

// After a change the listing is kept, not read again (a first build of
// 10,000 modules would read its folder after every start), but it no longer
// tells that a name is missing: a name as written is looked up on disk, and
// one the listing holds in another letter case is found only while it is
// there. A name a command made in another letter case than it is asked for
// is not found until the next run.
TEST_P(DirectoryListingTest, NoLongerTellsWhatIsMissingAfterAChange) {
  SystemParts platform;
  ASSERT_TRUE(FoundIn(platform, "OLDER.BAS"));
  ASSERT_FALSE(FoundIn(platform, "NEWER.BAS"));

  GetParam().change(platform, dir_.path());

  EXPECT_TRUE(FoundIn(platform, "newer.bas"));
  EXPECT_FALSE(FoundIn(platform, "NEWER.BAS"));
  EXPECT_FALSE(FoundIn(platform, "OLDER.BAS"));
  EXPECT_FALSE(FoundIn(platform, "older.bas"));
}

void RunInShell(SystemParts& platform, const std::string& directory) {
  ASSERT_TRUE(
      platform.commands.RunCommand("cd " + directory + " && touch newer.bas && rm older.bas", {})
          .Succeeded());
}

void StartAndWait(SystemParts& platform, const std::string& directory) {
  platform.commands.StartCommand("cd " + directory + " && touch newer.bas && rm older.bas", {});
  std::optional<FinishedCommand> finished;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!finished && std::chrono::steady_clock::now() < deadline) {
    finished = platform.commands.WaitForCommand(100);
  }
  ASSERT_TRUE(finished && finished->outcome.Succeeded());
}

void CreateOutputAndRemoveOld(SystemParts& platform, const std::string& directory) {
  ASSERT_TRUE(platform.files.CreateOutputFile(directory + "/newer.bas").ok());
  ASSERT_TRUE(platform.files.CloseOutputFile().ok());
  // Not velm's own doing, but the lookup after its output file sees it.
  ASSERT_EQ(unlink((directory + "/older.bas").c_str()), 0);
}

void RemoveOutputAfterOld(SystemParts& platform, const std::string& directory) {
  ASSERT_TRUE(platform.files.CreateOutputFile(directory + "/older.bas").ok());
  ASSERT_TRUE(platform.files.CloseOutputFile().ok());
  ASSERT_FALSE(Found(platform.files.FindEntry(directory + "/NEWER.BAS")));
  WriteFile(directory + "/newer.bas", "x");
  platform.files.RemoveOutputFile(directory + "/older.bas");
}

INSTANTIATE_TEST_SUITE_P(Changes, DirectoryListingTest,
                         testing::Values(ListingCase{"CommandRun", RunInShell},
                                         ListingCase{"CommandStarted", StartAndWait},
                                         ListingCase{"OutputFileCreated", CreateOutputAndRemoveOld},
                                         ListingCase{"OutputFileRemoved", RemoveOutputAfterOld}),
                         test_support::CaseName());

// A directory that can be searched but not read: the fallback finds no
// entry in it by its listing, and that must not hide one it can reach by
// its exact name on the way to a name deeper down.
TEST(DirectoryListing, UnreadableDirectoryHidesNoExactComponent) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every directory";
  TempDir dir;
  ASSERT_EQ(mkdir(dir.Path("locked").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.Path("locked/subfolder").c_str(), 0755), 0);
  WriteFile(dir.Path("locked/subfolder/main.bas"), "x");
  ASSERT_EQ(chmod(dir.Path("locked").c_str(), 0311), 0);
  SystemParts platform;

  // Not listed, but its spellings are asked for one by one.
  EXPECT_TRUE(Found(platform.files.FindEntry(dir.Path("locked/SUBFOLDER"))));
  EXPECT_TRUE(Found(platform.files.FindEntry(dir.Path("locked/subfolder/MAIN.BAS"))));
  chmod(dir.Path("locked").c_str(), 0755);
}

// Runs body in a child process that may not read a folder it may search:
// as `nobody` when the test runs as root, who reads every folder. The
// child's exit status is body's.
template <typename Body>
int StatusWithoutReadingFolders(Body body) {
  return StatusOfChild([&] {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                           setresuid(65534, 65534, 65534) != 0)) {
      _exit(100);
    }
    _exit(body());
  });
}

struct UnlistedCase {
  const char* label;
  const char* written;   // the name looked up, in the folder that may not be listed
  const char* expected;  // the path found, in the letter case on disk; nullptr: missing
};

class UnlistedFolderTest : public testing::TestWithParam<UnlistedCase> {};

// A folder that may be searched but not listed: a name is found under the
// spelling written and its letter-case variants, asked for directly.
TEST_P(UnlistedFolderTest, FindsTheNameByItsSpellings) {
  const UnlistedCase& c = GetParam();
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  const std::string folder = dir.Path("folder");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((folder + "/util").c_str(), 0755), 0);
  for (const char* file : {"main.c", "util/Text.c", "a_module_of_long_name.c"}) {
    WriteFile(folder + "/" + file, "x");
  }
  ASSERT_EQ(chmod(folder.c_str(), 0311), 0);

  const int status = StatusWithoutReadingFolders([&] {
    SystemParts platform;
    const FileLookup lookup = platform.files.FindEntry(folder + "/" + c.written);
    const std::optional<std::string> real = platform.files.RealPath(folder + "/" + c.written);
    if (lookup.result == FileLookup::Result::kFailed) return 3;
    if (c.expected == nullptr) return Found(lookup) || real ? 4 : 0;
    if (!Found(lookup)) return 5;
    return real == folder + "/" + c.expected ? 0 : 6;
  });

  chmod(folder.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "3: lookup failed, 4: found a missing name, 5: not found, 6: another path";
}

INSTANTIATE_TEST_SUITE_P(
    Names, UnlistedFolderTest,
    testing::Values(UnlistedCase{"AsWritten", "main.c", "main.c"},
                    UnlistedCase{"InCapitals", "MAIN.C", "main.c"},
                    UnlistedCase{"ThroughAFolderInCapitals", "UTIL/TEXT.C", "util/Text.c"},
                    // Too many letters for every spelling: all small is tried.
                    UnlistedCase{"LongNameInCapitals", "A_MODULE_OF_LONG_NAME.C",
                                 "a_module_of_long_name.c"},
                    UnlistedCase{"Missing", "GONE.C", nullptr}),
    test_support::CaseName());

// Files of long names until the folder is large enough (as its size counts)
// that a name of few letters in other letter case is sought by its
// spellings rather than by reading the folder.
void FillUntilLarge(const TempDir& dir) {
  const std::string filler(180, 'f');
  for (int i = 0; i < 20000; ++i) {
    struct stat status {};
    ASSERT_EQ(stat(dir.path().c_str(), &status), 0);
    if (status.st_size >= 64 * 1024) return;
    WriteFile(dir.Path(filler + std::to_string(i)), "");
  }
  FAIL() << "the folder's size does not grow with its entries here";
}

// The first name of few letters sought in other letter case in a large
// folder never read is sought by its spellings, not by reading the folder:
// what it finds is what the listing would give, the first entry in byte
// order of any kind, with no going on past a dangling link.
struct SpellingCase {
  const char* label;
  std::vector<std::string> files;
  std::vector<std::pair<std::string, std::string>> links;  // name, target
  const char* found;  // the real path of MAIN.C, or nullptr when missing
};

class SpellingTest : public testing::TestWithParam<SpellingCase> {};

TEST_P(SpellingTest, FindsWhatTheListingFinds) {
  const SpellingCase& c = GetParam();
  for (const bool listing_first : {false, true}) {
    SCOPED_TRACE(listing_first ? "listing read first" : "spellings tried");
    TempDir dir;
    FillUntilLarge(dir);
    for (const std::string& file : c.files) WriteFile(dir.Path(file), "x");
    for (const auto& [name, target] : c.links) {
      ASSERT_EQ(symlink(target.c_str(), dir.Path(name).c_str()), 0);
    }
    SystemParts platform;
    // A name of many letters can only be sought in the listing, which is
    // then kept for the next.
    if (listing_first) platform.files.FindEntry(dir.Path("NOTHINGHERE.TXT"));

    const std::optional<std::string> real = platform.files.RealPath(dir.Path("MAIN.C"));
    if (c.found == nullptr) {
      EXPECT_EQ(real, std::nullopt);
    } else {
      EXPECT_EQ(real, dir.Path(c.found));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpellingTest,
    testing::Values(
        SpellingCase{"SmallLetters", {"main.c"}, {}, "main.c"},
        SpellingCase{"CapitalsFirstInByteOrder", {"main.c", "Main.c", "maIn.c"}, {}, "Main.c"},
        SpellingCase{"LastLetterDecides", {"MAIN.c", "main.C"}, {}, "MAIN.c"},
        SpellingCase{"NoneInAnyCase", {"mains.c", "main.cc"}, {}, nullptr},
        SpellingCase{"DanglingLinkFirstLeavesItMissing", {"main.c"}, {{"Main.c", "gone"}}, nullptr},
        SpellingCase{"LinkToAFileFirst", {"main.c", "other"}, {{"Main.c", "other"}}, "Main.c"}),
    test_support::CaseName());

}  // namespace
}  // namespace velm
