// StampLookup: the stamp and the finer time of a found entry, what a
// missing file does under /E and for a file the script names or the build
// makes, and a lookup the system cannot answer.

#include "core/stamp_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/blocks.h"
#include "console/print.h"
#include "fake/fake_console.h"
#include "fake/fake_files.h"
#include "unit/fake_make.h"

namespace velm {
namespace {

// Runs StampLookup against fake files and a fake console, and checks both what it returns and what
// gets printed. A test sets up files, calls the lookup, then compares the answer and
// console.plain_output; the callback given to the lookup is what turns a missing name into a
// console line. LookUpListed answers with the entry's state and a reported_missing flag,
// LookUpProduct with the state alone. A lookup that fails for another reason comes back as a stop,
// which LookupStop takes out of either kind of answer.
struct StampLookupTest : ::testing::Test {
  StampLookupTest() { console.plain_mode = true; }

  FakeFiles files;
  FakeConsole console;
  // Stands after files because its initializer uses that member, and members are initialized in
  // declaration order. The final false is missing_as_old, so a missing listed file is reported
  // here.
  StampLookup lookup{files, [this](const std::string& name) { PrintMissingFile(console, name); },
                     false};
};

// The two lookups return different OrStop types. Reducing both to a MaybeStop lets one conditional
// expression choose between them; an answered lookup gives nullopt.
template <typename T>
MaybeStop LookupStop(const OrStop<T>& looked) {
  if (!looked.stopped()) return std::nullopt;
  return looked.stop();
}

struct FoundCase {
  const char* name;
  FakeFile file;
  FileStamp stamp;
};

TEST_F(StampLookupTest, FoundEntryGivesItsStampAndFineTime) {
  FakeFile ordinary;
  ordinary.contents = std::string(300, 'x');
  ordinary.stamp = FakeFiles::MakeStamp(1992, 4, 12, 10, 30, 14);
  ordinary.fine_time = 703074614;
  FakeFile directory;
  directory.is_directory = true;
  directory.stamp = FakeFiles::MakeStamp(2000, 1, 1, 0, 1, 0);
  FakeFile late;
  late.stamp = FakeFiles::MakeStamp(2044, 1, 1, 0, 0, 0);

  // The date word is the upper half: year minus 1980 times 512, month times 32, plus the day.
  // 2000-01-01 gives 20 * 512 + 32 + 1 = 0x2821, and 00:01 gives 1 * 32 = 0x0020. In 2044 the year
  // part is 64 * 512 = 0x8000, which sets the top bit of the stamp.
  const std::vector<FoundCase> cases = {
      // Date word 0x188C (1992-04-12), time word 0x53C7 (10:30:14).
      {"Ordinary", ordinary, 0x188C53C7},
      {"Directory", directory, 0x28210020},
      {"DatedIn2044IsNegative", late, static_cast<FileStamp>(0x80210000u)},
  };
  for (const FoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the previous case's entry under the same name, so an answer remembered by name from
    // an earlier pass would fail here.
    files.files["ENTRY"] = c.file;

    OrStop<ListedLookup> listed = lookup.LookUpListed("ENTRY");

    ASSERT_FALSE(listed.stopped());
    const EntryState& time = listed->state;
    EXPECT_EQ(time.stamp, c.stamp);
    // Holds for the negative stamp of 2044 as well, so existence cannot be tested as stamp > 0.
    EXPECT_TRUE(time.Exists());
    EXPECT_EQ(time.fine_time, c.file.fine_time);
    EXPECT_EQ(time.size, c.file.contents.size());
    EXPECT_FALSE(listed->reported_missing);
  }
  EXPECT_EQ(console.plain_output, "");
}

// The time word stores seconds halved: 0 and 1 both become 0, while 2 becomes 1 and so compares as
// newer.
TEST_F(StampLookupTest, FilesWithinOneTwoSecondUnitHaveEqualStamps) {
  files.AddFile("A.BAS", "", FakeFiles::MakeStamp(1992, 4, 12, 10, 30, 0));
  files.AddFile("B.OBJ", "", FakeFiles::MakeStamp(1992, 4, 12, 10, 30, 1));
  files.AddFile("C.OBJ", "", FakeFiles::MakeStamp(1992, 4, 12, 10, 30, 2));
  const FileStamp first = lookup.LookUpListed("A.BAS")->state.stamp;
  EXPECT_EQ(lookup.LookUpListed("B.OBJ")->state.stamp, first);
  EXPECT_GT(lookup.LookUpProduct("C.OBJ")->stamp, first);
}

struct MissingCase {
  const char* name;
  bool missing_as_old;  // /E
  bool named;           // by the script, rather than made by the build
  bool reported;
  std::string output;
};

// A line is printed for just one of the four combinations: a file named by the script, without /E.
TEST(StampLookupMissingTest, ReportedTakenAsOldOrSilent) {
  const std::vector<MissingCase> cases = {
      // The name as looked up, in the letter case it was written in.
      {"Reported", false, true, true, "Error:  Cannot find lib\\Util.bas\r\n"},
      {"TakenAsOld", true, true, false, ""},
      {"MadeByTheBuild", false, false, false, ""},
      {"TakenAsOldAndMadeByTheBuild", true, false, false, ""},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFiles files;
    FakeConsole console;
    console.plain_mode = true;
    StampLookup lookup(
        files, [&console](const std::string& name) { PrintMissingFile(console, name); },
        c.missing_as_old);

    OrStop<EntryState> time = EntryState{};
    // Stays false on the LookUpProduct path, whose answer has no such flag; there the silence is
    // proved by the empty output.
    bool reported = false;
    if (c.named) {
      OrStop<ListedLookup> listed = lookup.LookUpListed("lib\\Util.bas");
      ASSERT_FALSE(listed.stopped());
      time = listed->state;
      reported = listed->reported_missing;
    } else {
      time = lookup.LookUpProduct("lib\\Util.bas");
    }

    ASSERT_FALSE(time.stopped());
    EXPECT_EQ(time->stamp, 0);
    EXPECT_FALSE(time->Exists());
    EXPECT_EQ(reported, c.reported);
    EXPECT_EQ(console.plain_output, c.output);
  }
}

TEST_F(StampLookupTest, EveryMissingFileGetsALineAndSaysItWasReported) {
  files.AddFile("MAIN.BAS", "", FakeFiles::MakeStamp(1992, 4, 12, 9, 0, 0));
  EXPECT_TRUE(lookup.LookUpListed("UTIL.BAS")->reported_missing);
  // A found file between two missing ones: the flag belongs to the single lookup and does not
  // carry over from UTIL.BAS.
  EXPECT_FALSE(lookup.LookUpListed("MAIN.BAS")->reported_missing);
  EXPECT_TRUE(lookup.LookUpListed("EXTRA.OBJ")->reported_missing);
  EXPECT_EQ(console.plain_output,
            "Error:  Cannot find UTIL.BAS\r\nError:  Cannot find EXTRA.OBJ\r\n");
  EXPECT_EQ(files.lookups, (std::vector<std::string>{"UTIL.BAS", "MAIN.BAS", "EXTRA.OBJ"}));
}

// Neither found nor missing: the run cannot judge the file and stops, for a
// file the script names and one the build makes alike.
TEST_F(StampLookupTest, LookupTheSystemCannotAnswerStopsTheRun) {
  files.failing_lookups["UTIL.OBJ"] = "Too many open files";
  for (const bool named : {true, false}) {
    SCOPED_TRACE(named ? "named" : "made");
    const MaybeStop stop = named ? LookupStop(lookup.LookUpListed("UTIL.OBJ"))
                                 : LookupStop(lookup.LookUpProduct("UTIL.OBJ"));
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(Shown(*stop),
              test_blocks::FatalStopLine("Cannot look up UTIL.OBJ: Too many open files"));
  }
  // The reason travels in the stop, and the missing-file callback must not have printed a line for
  // it.
  EXPECT_EQ(console.plain_output, "");
}

}  // namespace
}  // namespace velm
