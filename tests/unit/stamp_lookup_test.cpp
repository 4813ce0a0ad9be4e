// StampLookup: the stamp and the nine bytes of a found entry, and what a
// missing file does under /E and with reporting on or off.

#include "depend/stamps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/make_state.h"
#include "fake/fake_platform.h"

namespace velm {
namespace {

struct StampsTest : ::testing::Test {
  StampsTest() { StartUp(state); }

  void LookUp(const std::string& name) {
    state.WorkText = name;
    StampLookup(state);
  }

  FakePlatform fake;
  MakeState state{fake};
};

struct FoundCase {
  const char* name;
  FakeFile file;
  FileStamp stamp;
  std::string find_info;  // attribute, time, date, size; little-endian
};

TEST_F(StampsTest, FoundEntryGivesItsStampAndFindInfo) {
  FakeFile ordinary;
  ordinary.contents = std::string(300, 'x');
  ordinary.stamp = FakePlatform::MakeStamp(1992, 4, 12, 10, 30, 14);
  ordinary.attribute = kAttrArchive | kAttrReadOnly;
  FakeFile directory;
  directory.is_directory = true;
  directory.attribute = kAttrDirectory;
  directory.stamp = FakePlatform::MakeStamp(2000, 1, 1, 0, 1, 0);
  FakeFile late;
  late.stamp = FakePlatform::MakeStamp(2044, 1, 1, 0, 0, 0);

  const std::vector<FoundCase> cases = {
      // Date word 0x188C (1992-04-12), time word 0x53C7 (10:30:14).
      {"Ordinary", ordinary, 0x188C53C7, std::string("\x21\xC7\x53\x8C\x18\x2C\x01\0\0", 9)},
      {"Directory", directory, 0x28210020, std::string("\x10\x20\0\x21\x28\0\0\0\0", 9)},
      {"DatedIn2044IsNegative", late, static_cast<FileStamp>(0x80210000u),
       std::string("\x20\0\0\x21\x80\0\0\0\0", 9)},
  };
  for (const FoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    fake.files["ENTRY"] = c.file;
    state.LastFound = false;

    LookUp("ENTRY");

    EXPECT_EQ(state.LastStamp, c.stamp);
    EXPECT_TRUE(state.LastFound);
    EXPECT_EQ(state.FindInfo, c.find_info);
    EXPECT_FALSE(state.FileMissing);
  }
  EXPECT_EQ(fake.plain_output, "");
}

TEST_F(StampsTest, FilesWithinOneTwoSecondUnitHaveEqualStamps) {
  fake.AddFile("A.BAS", "", FakePlatform::MakeStamp(1992, 4, 12, 10, 30, 0));
  fake.AddFile("B.OBJ", "", FakePlatform::MakeStamp(1992, 4, 12, 10, 30, 1));
  fake.AddFile("C.OBJ", "", FakePlatform::MakeStamp(1992, 4, 12, 10, 30, 2));
  LookUp("A.BAS");
  const FileStamp first = state.LastStamp;
  LookUp("B.OBJ");
  EXPECT_EQ(state.LastStamp, first);
  LookUp("C.OBJ");
  EXPECT_GT(state.LastStamp, first);
}

struct MissingCase {
  const char* name;
  int missing_as_old;
  bool report_missing;
  bool last_found;
  bool file_missing;
  std::string output;
};

TEST(StampLookupMissingTest, ReportTakenAsOldOrSilent) {
  const std::vector<MissingCase> cases = {
      // The name as looked up, in the letter case it was written in.
      {"Reported", 0, true, false, true, "Error:  Cannot find lib\\Util.bas\r\n"},
      // /E at whatever position it stood in the options word.
      {"TakenAsOld", 3, true, true, false, ""},
      {"ReportingOff", 0, false, false, false, ""},
      {"TakenAsOldWithReportingOff", 1, false, true, false, ""},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    fake.AddFile("MAIN.BAS", "", FakePlatform::MakeStamp(1992, 4, 12, 9, 0, 0));
    MakeState state(fake);
    StartUp(state);
    state.WorkText = "MAIN.BAS";
    StampLookup(state);
    const std::string found_info = state.FindInfo;

    state.MissingAsOld = c.missing_as_old;
    state.ReportMissing = c.report_missing;
    state.WorkText = "lib\\Util.bas";
    StampLookup(state);

    EXPECT_EQ(state.LastStamp, 0);
    EXPECT_EQ(state.LastFound, c.last_found);
    EXPECT_EQ(state.FileMissing, c.file_missing);
    EXPECT_EQ(fake.plain_output, c.output);
    EXPECT_EQ(state.FindInfo, found_info);  // a failed search leaves it alone
  }
}

TEST_F(StampsTest, EveryMissingFileGetsALineAndFileMissingStaysSet) {
  fake.AddFile("MAIN.BAS", "", FakePlatform::MakeStamp(1992, 4, 12, 9, 0, 0));
  LookUp("UTIL.BAS");
  LookUp("MAIN.BAS");
  EXPECT_TRUE(state.FileMissing);
  LookUp("EXTRA.OBJ");
  EXPECT_EQ(fake.plain_output,
            "Error:  Cannot find UTIL.BAS\r\nError:  Cannot find EXTRA.OBJ\r\n");
  EXPECT_EQ(fake.lookups, (std::vector<std::string>{"UTIL.BAS", "MAIN.BAS", "EXTRA.OBJ"}));
}

}  // namespace
}  // namespace velm
