// The POSIX platform on real files, processes, pipes and pseudo-terminals.

#include "platform/system_parts.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/child_status.h"
#include "common/files.h"
#include "common/next_finished.h"
#include "common/temp_dir.h"
#include "platform/posix/find_entry.h"
#include "platform/posix/key_poll.h"
#include "platform/system.h"

namespace velm {
namespace {

using Kind = CommandOutcome::Kind;

// ---------------------------------------------------------------- helpers

using test_support::EntryExists;
using test_support::ReadFile;
using test_support::SetModificationTime;
using test_support::TempDir;
using test_support::WriteFile;

// Sets an environment variable (nullptr unsets it) and puts it back after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedEnv() { Set(old_ ? old_->c_str() : nullptr); }

 private:
  void Set(const char* value) {
    if (value != nullptr) {
      setenv(name_, value, 1);
    } else {
      unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> old_;
};

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) : env_("TZ", zone) { tzset(); }
  ~ScopedTimeZone() { tzset(); }

 private:
  ScopedEnv env_;
};

bool Found(const FileLookup& lookup) { return lookup.result == FileLookup::Result::kFound; }

FileStamp StampOf(std::uint16_t date, std::uint16_t time) {
  return static_cast<FileStamp>(static_cast<std::uint32_t>(date) << 16 | time);
}

// Cases print as their label when a test fails.
template <typename Case>
requires requires(const Case& c) { c.label; }
void PrintTo(const Case& c, std::ostream* out) { *out << c.label; }

using test_support::StatusOfChild;

// ---------------------------------------------------------------- stamps

struct StampCase {
  const char* label;
  const char* zone;
  std::time_t modified;
  std::uint16_t date;
  std::uint16_t time;
};

class StampTest : public testing::TestWithParam<StampCase> {};

TEST_P(StampTest, PacksTheModificationTimeAsLocalDosWords) {
  const StampCase& c = GetParam();
  ScopedTimeZone zone(c.zone);
  TempDir dir;
  WriteFile(dir.Path("file.bas"), "x");
  SetModificationTime(dir.Path("file.bas"), c.modified);
  SystemParts platform;

  const FileLookup entry = platform.files.FindEntry(dir.Path("file.bas"));

  ASSERT_TRUE(Found(entry));
  EXPECT_EQ(entry.stamp, StampOf(c.date, c.time));
}

INSTANTIATE_TEST_SUITE_P(
    Times, StampTest,
    testing::Values(
        // 2024-03-15 10:31:07 UTC: the seconds are halved and dropped.
        StampCase{"Utc", "UTC0", 1710498667, 0x586F, 0x53E3},
        StampCase{"LocalTimeFivehoursEast", "XST-5", 1710498667, 0x586F, 0x7BE3},
        StampCase{"Before1980", "UTC0", 170856000, 0x0021, 0},
        StampCase{"FirstMomentOf1980", "UTC0", 315532800, 0x0021, 0},
        StampCase{"LastSecondBefore1980", "UTC0", 315532799, 0x0021, 0},
        // 23:59:59 UTC on the last day of 1979 is already 1980 there.
        StampCase{"1980InLocalTimeOnly", "XST-5", 315532799, 0x0021, 0x2000 | (59 << 5) | 29},
        StampCase{"LastPackableMoment", "UTC0", 4354819199, 0xFF9F, 0xBF7D},
        StampCase{"After2107", "UTC0", 4417977600, 0xFF9F, 0xBF7D}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(StampResolution, TwoSecondUnitsDecideEquality) {
  ScopedTimeZone zone("UTC0");
  const std::time_t halfPastTen = 1710498600;  // 2024-03-15 10:30:00
  struct {
    std::time_t first, second;
    bool equal;
  } const cases[] = {
      {halfPastTen, halfPastTen + 1, true},
      {halfPastTen + 1, halfPastTen + 2, false},
      {halfPastTen + 2, halfPastTen + 3, true},
  };
  TempDir dir;
  WriteFile(dir.Path("a"), "");
  WriteFile(dir.Path("b"), "");
  SystemParts platform;
  for (const auto& c : cases) {
    SetModificationTime(dir.Path("a"), c.first);
    SetModificationTime(dir.Path("b"), c.second);
    EXPECT_EQ(platform.files.FindEntry(dir.Path("a")).stamp ==
                  platform.files.FindEntry(dir.Path("b")).stamp,
              c.equal)
        << c.first << " and " << c.second;
  }
}

// Within one two-second unit, and for dates that clamp to 1980, the finer
// time is the modification time to the nanosecond.
TEST(StampResolution, FinerTimeKeepsTheNanoseconds) {
  ScopedTimeZone zone("UTC0");
  const std::time_t halfPastTen = 1710498600;  // 2024-03-15 10:30:00
  const std::time_t before1980 = 157766400;    // 1975-01-01 00:00:00
  TempDir dir;
  WriteFile(dir.Path("a"), "");
  SystemParts platform;
  for (const std::time_t when : {halfPastTen, before1980}) {
    for (const long nanoseconds : {0L, 1L, 999999999L}) {
      const timespec times[2] = {{when, nanoseconds}, {when, nanoseconds}};
      ASSERT_EQ(utimensat(AT_FDCWD, dir.Path("a").c_str(), times, 0), 0);
      EXPECT_EQ(platform.files.FindEntry(dir.Path("a")).fine_time,
                static_cast<FineTime>(when) * 1000000000 + nanoseconds)
          << when << " and " << nanoseconds << " ns";
    }
  }
}

// ---------------------------------------------------------------- lookup

struct LookupCase {
  const char* label;     // the name looked up
  const char* expected;  // the entry whose stamp is found; nullptr: missing
};

class FindEntryTest : public testing::TestWithParam<LookupCase> {
 protected:
  void SetUp() override {
    for (const char* sub : {"sub", "Tools", "only", "Mixed"}) {
      ASSERT_EQ(mkdir((dir_.Path(sub)).c_str(), 0755), 0);
    }
    std::time_t when = 1710498600;
    // Each entry its own stamp, so the test sees which one was found. The
    // directories get theirs last, as files created in them change them.
    for (const char* file : {"sub/main.bas", "B0.obj", "a1.obj", "b1.obj", "Case.txt", "case.txt",
                             "only/zzz", ".hidden", "Mixed/Deep.BAS", "Tools"}) {
      if (!EntryExists(dir_.Path(file))) WriteFile(dir_.Path(file), "x");
      SetModificationTime(dir_.Path(file), when);
      modified_[file] = when;
      when += 60;
    }
    ASSERT_EQ(symlink("nowhere.bas", (dir_.Path("gone.bas")).c_str()), 0);
    ASSERT_EQ(symlink("sub/main.bas", (dir_.Path("link.bas")).c_str()), 0);
  }

  // Looks the case's name up and checks what is found.
  void ExpectFound(SystemParts& platform);

  ScopedTimeZone zone_{"UTC0"};
  TempDir dir_;
  std::map<std::string, std::time_t> modified_;
};

void FindEntryTest::ExpectFound(SystemParts& platform) {
  const LookupCase& c = GetParam();
  const FileLookup entry = platform.files.FindEntry(dir_.Path(c.label));

  if (c.expected == nullptr) {
    EXPECT_EQ(entry.result, FileLookup::Result::kMissing);
    return;
  }
  ASSERT_TRUE(Found(entry));
  DosDateTime stamp = LocalDosDateTime(modified_.at(c.expected));
  EXPECT_EQ(entry.stamp, StampOf(stamp.date, stamp.time))
      << "found another entry than " << c.expected;
}

const LookupCase kLookupCases[] = {LookupCase{"sub/main.bas", "sub/main.bas"},
                                   LookupCase{"SUB/MAIN.BAS", "sub/main.bas"},
                                   LookupCase{"mixed/deep.bas", "Mixed/Deep.BAS"},
                                   LookupCase{"TOOLS", "Tools"},
                                   LookupCase{"case.txt", "case.txt"},
                                   LookupCase{"CASE.TXT", "Case.txt"},
                                   LookupCase{"*.OBJ", "B0.obj"},
                                   LookupCase{"?1.obj", "a1.obj"},
                                   LookupCase{"b*", "B0.obj"},
                                   LookupCase{"only/*", "only/zzz"},
                                   LookupCase{"only/?", nullptr},
                                   LookupCase{"only/??", nullptr},
                                   LookupCase{"gone.bas", nullptr},
                                   LookupCase{"GONE.BAS", nullptr},
                                   LookupCase{"gone*", nullptr},
                                   LookupCase{"LINK.BAS", "sub/main.bas"},
                                   LookupCase{".HIDDEN", ".hidden"},
                                   LookupCase{"nothing.bas", nullptr},
                                   LookupCase{"nosuch/main.bas", nullptr}};

TEST_P(FindEntryTest, FindsTheEntryTheNameStandsFor) {
  SystemParts platform;
  ExpectFound(platform);
}

// Once a directory has been read, a name it lists in no letter case is
// missing without a look on disk: the answers stay those of a fresh lookup.
TEST_P(FindEntryTest, FindsTheSameWhenEveryDirectoryWasReadBefore) {
  SystemParts platform;
  for (const LookupCase& other : kLookupCases) {
    platform.files.FindEntry(dir_.Path(other.label));
  }
  ExpectFound(platform);
}

INSTANTIATE_TEST_SUITE_P(Names, FindEntryTest, testing::ValuesIn(kLookupCases),
                         [](const auto& info) { return "Name" + std::to_string(info.index); });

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
      platform.commands.RunCommand("cd " + directory + " && touch newer.bas && rm older.bas")
          .Succeeded());
}

void StartAndWait(SystemParts& platform, const std::string& directory) {
  platform.commands.StartCommand("cd " + directory + " && touch newer.bas && rm older.bas");
  std::optional<FinishedCommand> finished;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!finished && std::chrono::steady_clock::now() < deadline) {
    finished = platform.commands.WaitForCommand(100);
  }
  ASSERT_TRUE(finished && finished->outcome.Succeeded());
}

void CreateOutputAndRemoveOld(SystemParts& platform, const std::string& directory) {
  ASSERT_TRUE(platform.files.CreateOutputFile(directory + "/newer.bas"));
  ASSERT_TRUE(platform.files.CloseOutputFile());
  // Not velm's own doing, but the lookup after its output file sees it.
  ASSERT_EQ(unlink((directory + "/older.bas").c_str()), 0);
}

void RemoveOutputAfterOld(SystemParts& platform, const std::string& directory) {
  ASSERT_TRUE(platform.files.CreateOutputFile(directory + "/older.bas"));
  ASSERT_TRUE(platform.files.CloseOutputFile());
  ASSERT_FALSE(Found(platform.files.FindEntry(directory + "/NEWER.BAS")));
  WriteFile(directory + "/newer.bas", "x");
  platform.files.RemoveOutputFile(directory + "/older.bas");
}

INSTANTIATE_TEST_SUITE_P(Changes, DirectoryListingTest,
                         testing::Values(ListingCase{"CommandRun", RunInShell},
                                         ListingCase{"CommandStarted", StartAndWait},
                                         ListingCase{"OutputFileCreated", CreateOutputAndRemoveOld},
                                         ListingCase{"OutputFileRemoved", RemoveOutputAfterOld}),
                         [](const auto& info) { return std::string(info.param.label); });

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

  EXPECT_FALSE(Found(platform.files.FindEntry(dir.Path("locked/SUBFOLDER"))));
  EXPECT_TRUE(Found(platform.files.FindEntry(dir.Path("locked/subfolder/MAIN.BAS"))));
  chmod(dir.Path("locked").c_str(), 0755);
}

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
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- input

class InputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // Larger than the 128 KiB a reader asks for at a time, in a pattern that
    // does not repeat at any power of two.
    for (int i = 0; i < 200000; ++i) content_ += static_cast<char>(i * 7 % 251);
    WriteFile(dir_.Path("big.txt"), content_);
  }

  std::string ReadNext(SystemParts& platform, int count) {
    std::string piece(static_cast<std::size_t>(count), '\0');
    int got = platform.files.ReadInput(piece.data(), count);
    piece.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return piece;
  }

  TempDir dir_;
  std::string content_;
  SystemParts platform_;
};

TEST_F(InputFileTest, ReadsOfAnySizeContinueWhereTheLastEnded) {
  ASSERT_TRUE(platform_.files.OpenInputFile(dir_.Path("BIG.TXT")));
  const int counts[] = {
      1,            // the first byte
      127,          // a piece's worth
      65536 - 178,  // up to 50 bytes short of 64 KiB
      128,          // across the 64 KiB mark
      131072,       // a whole window's worth
      10000,        // fewer: the file ends 3314 bytes on
      128,          // at the end: nothing
  };
  std::size_t position = 0;
  for (int count : counts) {
    const std::string expected = content_.substr(position, static_cast<std::size_t>(count));
    EXPECT_EQ(ReadNext(platform_, count), expected) << "at " << position;
    position += expected.size();
  }
  EXPECT_EQ(position, content_.size());

  // Opening again starts at the first byte.
  ASSERT_TRUE(platform_.files.OpenInputFile(dir_.Path("big.txt")));
  EXPECT_EQ(ReadNext(platform_, 300), content_.substr(0, 300));
}

TEST_F(InputFileTest, MissingFileOrDirectoryCannotBeRead) {
  char buffer[128];
  EXPECT_FALSE(platform_.files.OpenInputFile(dir_.Path("none.txt")));
  ASSERT_EQ(mkdir((dir_.Path("dir.bas")).c_str(), 0755), 0);
  EXPECT_TRUE(!platform_.files.OpenInputFile(dir_.Path("DIR.BAS")) ||
              platform_.files.ReadInput(buffer, 128) == -1);
}

// ---------------------------------------------------------------- output

TEST(OutputFile, EmptiesAnExistingFileWritesAndDeletes) {
  TempDir dir;
  const std::string path = dir.Path("VELM.RSP");
  WriteFile(path, "an older and longer content");
  SystemParts platform;

  ASSERT_TRUE(platform.files.CreateOutputFile(path));
  EXPECT_TRUE(platform.files.WriteOutput("A.OBJ+\r\n"));
  EXPECT_TRUE(platform.files.CloseOutputFile());
  EXPECT_EQ(ReadFile(path), "A.OBJ+\r\n");

  platform.files.RemoveOutputFile(path);
  EXPECT_FALSE(EntryExists(path));
  struct sigaction action {};
  sigaction(SIGTERM, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_DFL) << "cleanup still installed";
}

struct RefusedCase {
  const char* label;
  void (*plant)(const std::string& path, const std::string& target);
};

class OutputRefusalTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(OutputRefusalTest, LeavesAnythingButASingleRegularFileAlone) {
  TempDir dir;
  const std::string path = dir.Path("VELM.RSP");
  const std::string target = dir.Path("precious");
  GetParam().plant(path, target);
  struct stat before {};
  ASSERT_EQ(lstat(path.c_str(), &before), 0);
  const std::optional<std::string> targetBefore = ReadFile(target);
  SystemParts platform;

  EXPECT_FALSE(platform.files.CreateOutputFile(path));
  EXPECT_FALSE(platform.files.WriteOutput("written"));
  platform.files.RemoveOutputFile(path);

  struct stat after {};
  ASSERT_EQ(lstat(path.c_str(), &after), 0) << "the entry was removed";
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(ReadFile(target), targetBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, OutputRefusalTest,
    testing::Values(RefusedCase{"SymbolicLink",
                                [](const std::string& path, const std::string& target) {
                                  WriteFile(target, "keep me");
                                  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
                                }},
                    RefusedCase{"DanglingLink",
                                [](const std::string& path, const std::string& target) {
                                  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
                                }},
                    RefusedCase{"HardLink",
                                [](const std::string& path, const std::string& target) {
                                  WriteFile(target, "keep me");
                                  ASSERT_EQ(link(target.c_str(), path.c_str()), 0);
                                }},
                    RefusedCase{"Directory",
                                [](const std::string& path, const std::string&) {
                                  ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
                                }},
                    RefusedCase{"Fifo",
                                [](const std::string& path, const std::string&) {
                                  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
                                }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(OutputFile, DanglingLinkTargetIsNotCreated) {
  TempDir dir;
  ASSERT_EQ(symlink((dir.Path("created")).c_str(), (dir.Path("VELM.RSP")).c_str()), 0);
  SystemParts platform;
  EXPECT_FALSE(platform.files.CreateOutputFile(dir.Path("VELM.RSP")));
  EXPECT_FALSE(EntryExists(dir.Path("created")));
}

struct SignalCase {
  const char* label;
  int signal;
  bool duringCommand;
};

class OutputSignalTest : public testing::TestWithParam<SignalCase> {};

TEST_P(OutputSignalTest, SignalDeletesTheFileAndEndsVelmWithIt) {
  const SignalCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.Path("VELM.RSP");

  int status = StatusOfChild([&] {
    signal(c.signal, SIG_DFL);  // as a run started from a shell has it
    SystemParts platform;
    if (!platform.files.CreateOutputFile(path)) _exit(2);
    platform.files.WriteOutput("partial");
    if (c.duringCommand) {
      platform.commands.RunCommand("kill -" + std::to_string(c.signal) + " $PPID");
    } else {
      raise(c.signal);
    }
    _exit(3);
  });

  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), c.signal);
  EXPECT_FALSE(EntryExists(path));
}

INSTANTIATE_TEST_SUITE_P(Signals, OutputSignalTest,
                         testing::Values(SignalCase{"Term", SIGTERM, false},
                                         SignalCase{"Interrupt", SIGINT, false},
                                         SignalCase{"HangUp", SIGHUP, false},
                                         SignalCase{"Quit", SIGQUIT, false},
                                         SignalCase{"FileSizeLimit", SIGXFSZ, false},
                                         SignalCase{"TermWhileACommandRuns", SIGTERM, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// A reader of velm's output that went away makes velm's writes fail
// rather than end it; the commands it runs get SIGPIPE as velm was given
// it.
TEST(BrokenPipe, EndsNotVelmButTheCommandsAsBefore) {
  int status = StatusOfChild([&] {
    signal(SIGPIPE, SIG_DFL);  // as a run started from a shell has it
    SystemParts platform;
    raise(SIGPIPE);
    const CommandOutcome run = platform.commands.RunCommand("kill -PIPE $$");
    if (run.kind != Kind::kSignaled || run.code != SIGPIPE) _exit(2);
    platform.commands.StartCommand("kill -PIPE $$");
    std::optional<FinishedCommand> started;
    while (!(started = platform.commands.WaitForCommand(100))) {
    }
    if (started->outcome.kind != Kind::kSignaled || started->outcome.code != SIGPIPE) _exit(3);
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A velm started with a signal ignored (under nohup, say) is not ended by
// it while the file exists, and the file stays.
TEST(OutputSignal, SignalIgnoredFromTheStartStaysIgnored) {
  TempDir dir;
  const std::string path = dir.Path("VELM.RSP");

  int status = StatusOfChild([&] {
    signal(SIGHUP, SIG_IGN);
    SystemParts platform;
    if (!platform.files.CreateOutputFile(path)) _exit(2);
    raise(SIGHUP);
    if (!EntryExists(path)) _exit(3);
    platform.files.RemoveOutputFile(path);
    struct sigaction action {};
    sigaction(SIGHUP, nullptr, &action);
    if (action.sa_handler != SIG_IGN) _exit(4);
  });

  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(EntryExists(path));
}

// ---------------------------------------------------------------- commands

struct CommandCase {
  const char* label;
  std::string command;
  const char* comspec;  // nullptr: unset
  Kind kind;
  int code;
  const char* interpreter;
};

class RunCommandTest : public testing::TestWithParam<CommandCase> {};

TEST_P(RunCommandTest, DeliversTheOutcome) {
  const CommandCase& c = GetParam();
  ScopedEnv comspec("COMSPEC", c.comspec);
  SystemParts platform;

  CommandOutcome outcome = platform.commands.RunCommand(c.command);

  EXPECT_EQ(outcome.kind, c.kind);
  if (c.kind != Kind::kCouldNotStart) {
    EXPECT_EQ(outcome.code, c.code);
  }
  EXPECT_EQ(platform.commands.InterpreterName(), c.interpreter);
  struct sigaction action {};
  sigaction(SIGINT, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_DFL) << "SIGINT not restored";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RunCommandTest,
    testing::Values(
        CommandCase{"ExitStatus", "exit 3", nullptr, Kind::kExited, 3, "/bin/sh"},
        CommandCase{"Signal", "kill -TERM $$", nullptr, Kind::kSignaled, SIGTERM, "/bin/sh"},
        CommandCase{"InterruptReachesTheCommand", "kill -INT $$", nullptr, Kind::kInterrupted,
                    SIGINT, "/bin/sh"},
        // How a shell reports a child that SIGINT ended.
        CommandCase{"ShellReportsAnInterrupt", "exit 130", nullptr, Kind::kInterrupted, 130,
                    "/bin/sh"},
        // velm survives a SIGINT sent to it alone and passes it
        // to the command's group; the loop ends only by it.
        CommandCase{"InterruptToVelmReachesTheCommand",
                    "trap 'exit 5' INT; kill -INT $PPID; i=0; "
                    "while [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done; "
                    "exit 6",
                    nullptr, Kind::kExited, 5, "/bin/sh"},
        CommandCase{"QuitToVelmReachesTheCommand",
                    "ulimit -c 0; trap 'exit 7' QUIT; kill -QUIT $PPID; i=0; "
                    "while [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done; "
                    "exit 6",
                    nullptr, Kind::kExited, 7, "/bin/sh"},
        CommandCase{"ComspecRunsTheCommand", "exit 4", "/bin/sh", Kind::kExited, 4, "/bin/sh"},
        CommandCase{"EmptyComspecMeansSh", "exit 6", "", Kind::kExited, 6, "/bin/sh"},
        CommandCase{"MissingInterpreter", "exit 0", "/nonexistent/velm-shell", Kind::kCouldNotStart,
                    0, "/nonexistent/velm-shell"},
        CommandCase{"ComspecIsNotSearchedOnPath", "exit 0", "sh", Kind::kCouldNotStart, 0, "sh"},
        CommandCase{"LongCommandPassedWhole",
                    "x=" + std::string(300, 'a') + "; test ${#x} -eq 300 && exit 9", nullptr,
                    Kind::kExited, 9, "/bin/sh"}),
    [](const auto& info) { return std::string(info.param.label); });

struct StartedCase {
  const char* label;
  std::string command;
  const char* comspec;  // nullptr: unset
  Kind kind;
  int code;
  std::string output;
};

class StartedCommandTest : public testing::TestWithParam<StartedCase> {};

TEST_P(StartedCommandTest, DeliversOutcomeAndEverythingItWrote) {
  const StartedCase& c = GetParam();
  ScopedEnv comspec("COMSPEC", c.comspec);
  SystemParts platform;

  const CommandId id = platform.commands.StartCommand(c.command);
  const FinishedCommand finished = test_support::NextFinished(platform.commands);

  EXPECT_EQ(finished.id, id);
  EXPECT_EQ(finished.outcome.kind, c.kind);
  if (c.kind != Kind::kCouldNotStart) {
    EXPECT_EQ(finished.outcome.code, c.code);
  }
  EXPECT_EQ(finished.output, c.output);
  EXPECT_EQ(platform.commands.WaitForCommand(0), std::nullopt) << "nothing else runs";
  struct sigaction action {};
  sigaction(SIGINT, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_DFL) << "SIGINT not restored";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, StartedCommandTest,
    testing::Values(
        StartedCase{"OutputAndErrorInTheOrderWritten",
                    "printf 'out '; printf 'err ' >&2; printf 'out'", nullptr, Kind::kExited, 0,
                    "out err out"},
        StartedCase{"InputIsEmpty", "cat; echo end", nullptr, Kind::kExited, 0, "end\n"},
        // The shell leads the group of its own: its id is the group's.
        StartedCase{"OwnProcessGroup", "test \"$(cut -d' ' -f5 /proc/$$/stat)\" = $$ && echo leads",
                    nullptr, Kind::kExited, 0, "leads\n"},
        // Finished when the interpreter has ended: a process it left behind
        // holding the pipe is not waited for.
        StartedCase{"FinishedWhenTheInterpreterHasEnded", "echo early; (sleep 0.3; echo late) &",
                    nullptr, Kind::kExited, 0, "early\n"},
        // Everything written before the end is there, more than a pipe holds.
        StartedCase{"EverythingWrittenBeforeTheEnd", "head -c 100000 /dev/zero | tr '\\0' x",
                    nullptr, Kind::kExited, 0, std::string(100000, 'x')},
        StartedCase{"ExitStatus", "echo failing; exit 3", nullptr, Kind::kExited, 3, "failing\n"},
        StartedCase{"EndedByCtrlC", "kill -INT $$", nullptr, Kind::kInterrupted, SIGINT, ""},
        StartedCase{"MissingInterpreter", "exit 0", "/nonexistent/velm-shell", Kind::kCouldNotStart,
                    0, ""}),
    [](const auto& info) { return std::string(info.param.label); });

// A velm started with SIGCHLD ignored would have its commands reaped unseen.
TEST(StartedCommands, OutcomeSurvivesAnIgnoredChildSignal) {
  const int status = StatusOfChild([] {
    signal(SIGCHLD, SIG_IGN);
    SystemParts platform;
    platform.commands.StartCommand("exit 3");
    const FinishedCommand finished = test_support::NextFinished(platform.commands);
    _exit(finished.outcome.kind == Kind::kExited && finished.outcome.code == 3 ? 0 : 1);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(StartedCommands, WaitComesBackEmptyWhileACommandRuns) {
  TempDir dir;
  const std::string go = dir.Path("go");
  SystemParts platform;
  platform.commands.StartCommand("while [ ! -e '" + go + "' ]; do sleep 0.01; done");
  EXPECT_EQ(platform.commands.WaitForCommand(0), std::nullopt);
  EXPECT_EQ(platform.commands.WaitForCommand(20), std::nullopt);
  WriteFile(go, "");
  const FinishedCommand finished = test_support::NextFinished(platform.commands);
  EXPECT_TRUE(finished.outcome.Succeeded());
}

// A started command runs in the terminal's background: one that reads the
// terminal is stopped (SIGTTIN) and must still end by a Ctrl-C, whether velm
// passes it on itself or the Ctrl-C reached velm.
struct StoppedCase {
  const char* label;
  void (*interrupt)(SystemParts& platform);
};

class StoppedCommandTest : public testing::TestWithParam<StoppedCase> {};

TEST_P(StoppedCommandTest, EndsByCtrlC) {
  TempDir dir;
  const std::string pid_file = dir.Path("pid");
  const int status = StatusOfChild([&] {
    signal(SIGINT, SIG_DFL);  // as a run started from a shell has it
    SystemParts platform;
    platform.commands.StartCommand("echo $$ > '" + pid_file + "'; kill -STOP $$; exit 4");
    // Until the command has stopped itself: state T in its stat line.
    for (int tries = 0; tries < 1000; ++tries) {
      const std::optional<std::string> pid = ReadFile(pid_file);
      const std::optional<std::string> stat =
          pid && !pid->empty() && pid->back() == '\n'
              ? ReadFile("/proc/" + pid->substr(0, pid->size() - 1) + "/stat")
              : std::nullopt;
      if (stat && stat->find(") T ") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    GetParam().interrupt(platform);
    std::optional<FinishedCommand> finished;
    for (int tries = 0; tries < 100 && !finished; ++tries) {
      finished = platform.commands.WaitForCommand(100);
    }
    if (!finished) _exit(2);
    _exit(finished->outcome.kind == Kind::kInterrupted ? 0 : 3);
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: still stopped, 3: not ended by the Ctrl-C";
}

INSTANTIATE_TEST_SUITE_P(Interrupts, StoppedCommandTest,
                         testing::Values(StoppedCase{"PassedOnByVelm",
                                                     [](SystemParts& platform) {
                                                       platform.commands.InterruptCommands();
                                                     }},
                                         StoppedCase{"ReachingVelm",
                                                     [](SystemParts&) { raise(SIGINT); }}),
                         [](const auto& info) { return std::string(info.param.label); });

// Plain mode on a pipe: the screen writes nothing, text at the cursor is
// plain, and what velm wrote comes before the command's output.
TEST(PlainConsole, OutputKeepsItsOrderAroundACommand) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    System platform(0, nullptr);
    platform.console().ClearScreen();
    platform.console().ScreenWrite(1, 1, 112, "banner");
    platform.console().SetCursor(6, 1);
    platform.console().WriteBytes("before\r\n");
    platform.console().WriteAtCursor("Linking:  ", 15);
    platform.commands().RunCommand("echo after");
    platform.console().WriteBytes("end");
    platform.Exit(ExitStatus::kFailure);
  }
  close(pipeFds[1]);
  std::string received;
  char chunk[256];
  ssize_t got;
  while ((got = read(pipeFds[0], chunk, sizeof chunk)) > 0) {
    received.append(chunk, static_cast<std::size_t>(got));
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);

  EXPECT_EQ(received, "before\r\nLinking:  after\nend");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(CommandTail, JoinsTheArgumentsWithSingleBlanks) {
  struct {
    std::vector<const char*> argv;
    const char* tail;
  } const cases[] = {
      {{"velm"}, ""},
      {{"velm", "MAIN"}, "MAIN"},
      {{"velm", "MAIN", "/f2"}, "MAIN /f2"},
      {{"velm", "two words", "", "x"}, "two words  x"},
  };
  for (const auto& c : cases) {
    const System system(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(system.CommandTail(), c.tail);
  }
}

// ---------------------------------------------------------------- keyboard

// A pseudo-terminal whose input the test types; the slave side is polled.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      ADD_FAILURE() << "no pseudo-terminal";
      return;
    }
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    // Non-canonical already, so the test can see when typed bytes arrived.
    termios modes{};
    tcgetattr(slave_, &modes);
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    tcsetattr(slave_, TCSANOW, &modes);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }

  void Type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    for (int waited = 0; waited < 2000; ++waited) {
      int waiting = 0;
      ioctl(slave_, FIONREAD, &waiting);
      if (waiting >= static_cast<int>(keys.size())) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "typed keys did not arrive";
  }

  // What was written to the terminal, once the writer is done.
  std::string Output() {
    std::string output;
    pollfd ready{master_, POLLIN, 0};
    char chunk[512];
    while (poll(&ready, 1, 200) == 1) {
      ssize_t got = read(master_, chunk, sizeof chunk);
      if (got <= 0) break;
      output.append(chunk, static_cast<std::size_t>(got));
    }
    return output;
  }

  void SetSize(unsigned short rows, unsigned short columns) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    ioctl(slave_, TIOCSWINSZ, &size);
  }

  int slave() const { return slave_; }

 private:
  int master_ = -1;
  int slave_ = -1;
};

TEST(KeyPoll, TakesOneKeyAndWholeEscapeSequences) {
  struct {
    const char* typed;
    std::vector<int> polls;  // the values of successive polls; < 0: any negative
  } const cases[] = {
      {"", {0}},
      {"a", {'a', 0}},
      {"\x1b", {27, 0}},
      {"a\x1b", {'a', 27, 0}},
      {"\x1b[A", {-1, 0}},    // cursor up
      {"\x1b[15~", {-1, 0}},  // F5
      {"\x1bOP", {-1, 0}},    // F1
      {"\x1b\x1b", {27, 0}},  // Escape twice is Escape
      {"\x1b[Bx", {-1, 'x', 0}},
      {"\x1b[[A", {-1, 0}},  // F1 on the Linux console
      {"\x1b\r", {27, 0}},   // Escape, then Enter typed ahead
      {"\x1bq", {27, 0}},
  };
  for (const auto& c : cases) {
    PseudoTerminal terminal;
    terminal.Type(c.typed);
    termios before{};
    tcgetattr(terminal.slave(), &before);
    for (int expected : c.polls) {
      int key = PollKey(terminal.slave());
      if (expected < 0) {
        EXPECT_LT(key, 0) << "typed " << testing::PrintToString(c.typed);
      } else {
        EXPECT_EQ(key, expected) << "typed " << testing::PrintToString(c.typed);
      }
    }
    termios after{};
    tcgetattr(terminal.slave(), &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << "modes not restored";
  }
}

// The console on a real terminal: escape sequences, the terminal's row
// count, UTF-8 line drawing, and plain text in between, in order.
TEST(TerminalConsole, DrawsWithEscapeSequences) {
  PseudoTerminal terminal;
  terminal.SetSize(30, 100);
  int status = StatusOfChild([&] {
    setenv("TERM", "xterm", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    unsetenv("NO_COLOR");
    dup2(terminal.slave(), STDOUT_FILENO);
    System platform(0, nullptr);
    platform.console().ClearScreen();
    platform.console().ScreenWrite(30, 80, 7, "\xC4\xC4");
    platform.console().ScreenWrite(31, 1, 112, "below the screen");
    platform.console().SetCursor(6, 1);
    platform.console().WriteBytes("ok");
    platform.console().WriteAtCursor("Hi", 15);
    platform.Exit(ExitStatus::kSuccess);
  });
  ASSERT_TRUE(WIFEXITED(status));

  EXPECT_EQ(terminal.Output(),
            "\x1b[0m\x1b[2J\x1b[H"
            "\x1b"
            "7\x1b[0m\x1b[30;80H\xE2\x94\x80\x1b[0m\x1b"
            "8"
            "\x1b[6;1Hok\x1b[0;1;97;40mHi\x1b[0m");
}

TEST(KeyPoll, ReadsNothingWhenInputIsNotATerminal) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  ASSERT_EQ(write(pipeFds[1], "\x1b", 1), 1);
  EXPECT_EQ(PollKey(pipeFds[0]), 0);
  char left = 0;
  EXPECT_EQ(read(pipeFds[0], &left, 1), 1);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

}  // namespace
}  // namespace velm
