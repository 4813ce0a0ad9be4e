// VELM.RSP as the linker reads it, and when it is written, left alone,
// overwritten and deleted.

#include <cstdio>
#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "common/response_file_cases.h"
#include "e2e/project_fixture_support.h"

namespace velm::e2e {
namespace {

// Each test builds a small project, runs velm on it through Make and compares the commands, the
// output and the exit status with what is expected. Removing MAIN.EXE first is what makes a link
// due. The parameterised cases cover the exact lines handed to the linker and the runs that skip
// the link stage; two single tests cover a link that is not needed and a leftover file longer than
// the new one.
const ProjectScript kTwoModules = {.sources = {"MAIN.BAS /Q", "UTIL"}};
const ProjectScript kWithObjectAndLibrary = {
    .sources = {"MAIN.BAS /Q", "UTIL"}, .objects = {"EXTRA.OBJ"}, .libraries = {"TOOLS.LIB"}};

using test_cases::ResponseFileCase;

class ResponseFileTest : public ProjectTest,
                         public ::testing::WithParamInterface<ResponseFileCase> {};

TEST_P(ResponseFileTest, LinkerReadsExactlyTheseLines) {
  const ResponseFileCase& c = GetParam();
  WriteStandardProject({.linker_line = c.linker_line,
                        .sources = c.sources,
                        .objects = c.objects,
                        .libraries = c.libraries});
  for (const std::string& name : test_cases::kLinkInputFiles) {
    // Only gaps are filled: overwriting a file the standard project already wrote could change its
    // time and make a compile due.
    if (!EntryExists(InProject(name))) WriteProjectFile(name, name, At("09:00"));
  }
  // Nothing to compile; without an executable a link is due.
  ASSERT_EQ(std::remove(InProject("MAIN.EXE").c_str()), 0);
  std::vector<std::string> arguments = {"main"};
  if (c.map_file) arguments.push_back("/M");

  const RunResult result = Make(arguments);

  // The linker's own view is compared, from its first run, because VELM.RSP no longer exists once
  // velm has ended.
  EXPECT_EQ(tools_.ResponseFileSeen(1), CrLfLines(c.lines));
  EXPECT_EQ(tools_.Commands(), std::vector<std::string>{"LinkerName @VELM.RSP"});
  EXPECT_EQ(WithSecondsMasked(result.output), LinkBlock() + kCompletionReport);
  EXPECT_EQ(Ending(result), "exit 0");
}

INSTANTIATE_TEST_SUITE_P(Cases, ResponseFileTest,
                         ::testing::ValuesIn(test_cases::kResponseFileCases),
                         test_support::CaseName());

using ResponseFileLifeTest = ProjectTest;

const std::string kOldResponseFile = "an old response file\r\n";

struct SkippedStageCase {
  const char* name;
  ProjectScript script;
  std::vector<std::string> arguments;
};

class SkippedLinkStageTest : public ProjectTest,
                             public ::testing::WithParamInterface<SkippedStageCase> {};

TEST_P(SkippedLinkStageTest, LeavesAnExistingResponseFileAlone) {
  WriteStandardProject(GetParam().script);
  // A link would be due if the stage ran.
  ASSERT_EQ(std::remove(InProject("MAIN.EXE").c_str()), 0);
  WriteProjectFile("VELM.RSP", kOldResponseFile, At("08:00"));

  // Make must be told that VELM.RSP outlives this run, since a link stage that runs deletes it.
  const RunResult result = Make(GetParam().arguments, {.response_file_stays = true});

  // Equal content rules out both a deletion and a rewrite.
  EXPECT_EQ(ReadFile(InProject("VELM.RSP")), kOldResponseFile);
  EXPECT_EQ(tools_.Commands(), std::vector<std::string>{});
  EXPECT_EQ(WithSecondsMasked(result.output), kCompletionReport);
  EXPECT_EQ(Ending(result), "exit 0");
}

INSTANTIATE_TEST_SUITE_P(Cases, SkippedLinkStageTest,
                         ::testing::Values(SkippedStageCase{"SlashC", kTwoModules, {"main", "/C"}},
                                           SkippedStageCase{"EmptyLinkerName",
                                                            {.linker_line = "",
                                                             .sources = {"MAIN.BAS /Q", "UTIL"}},
                                                            {"main"}}),
                         test_support::CaseName());

// MAIN.EXE stays in place, so no command runs, yet the link stage still goes through its file. No
// expectation below looks at VELM.RSP; that is left to Make, called here without
// response_file_stays.
TEST_F(ResponseFileLifeTest, WrittenAndDeletedWhenNoLinkIsNeeded) {
  WriteStandardProject(kTwoModules);
  // The only trace of a file written and deleted again: the old one is gone.
  WriteProjectFile("VELM.RSP", kOldResponseFile, At("08:00"));

  const RunResult result = Make({"main"});

  EXPECT_EQ(tools_.Commands(), std::vector<std::string>{});
  EXPECT_EQ(WithSecondsMasked(result.output), kCompletionReport);
  EXPECT_EQ(Ending(result), "exit 0");
}

TEST_F(ResponseFileLifeTest, ExistingFileIsOverwrittenWholeThenDeleted) {
  WriteStandardProject(kTwoModules);
  ASSERT_EQ(std::remove(InProject("MAIN.EXE").c_str()), 0);
  std::string longer;
  // 20 lines of 12 bytes make 240, against 37 for the new content, so writing over the start
  // without truncating would leave 203 stale bytes for the linker to read.
  for (int i = 0; i < 20; ++i) longer += "STALE.OBJ+\r\n";
  WriteProjectFile("VELM.RSP", longer, At("08:00"));

  const RunResult result = Make({"main"});

  // The plus sign marks that another object follows, so UTIL.OBJ, the last, has none.
  EXPECT_EQ(tools_.ResponseFileSeen(1), CrLfLines({"MAIN.OBJ+", "UTIL.OBJ", "MAIN.EXE /B", ";"}));
  EXPECT_EQ(Ending(result), "exit 0");
}

}  // namespace
}  // namespace velm::e2e
