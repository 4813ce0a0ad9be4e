// VELM.RSP as the linker reads it, and when it is written, left alone,
// overwritten and deleted.

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/project_fixture_support.h"

namespace velm::e2e {
namespace {

const ProjectScript kTwoModules = {.sources = {"MAIN.BAS /Q", "UTIL"}};
const ProjectScript kWithObjectAndLibrary = {
    .sources = {"MAIN.BAS /Q", "UTIL"}, .objects = {"EXTRA.OBJ"}, .libraries = {"TOOLS.LIB"}};

struct ResponseCase {
  const char* name;
  ProjectScript script;
  std::vector<std::string> arguments;
  std::vector<std::string> expected_lines;  // each ends in CR LF in the file
};

class ResponseFileTest : public ProjectTest, public ::testing::WithParamInterface<ResponseCase> {};

TEST_P(ResponseFileTest, LinkerReadsExactlyTheseLines) {
  const ResponseCase& c = GetParam();
  WriteStandardProject(c.script);
  // Nothing to compile; without an executable a link is due.
  ASSERT_EQ(std::remove(InProject("MAIN.EXE").c_str()), 0);

  const RunResult result = Make(c.arguments);

  EXPECT_EQ(tools_.ResponseFileSeen(1), CrLfLines(c.expected_lines));
  EXPECT_EQ(tools_.Commands(), std::vector<std::string>{"LinkerName @VELM.RSP"});
  EXPECT_EQ(WithSecondsMasked(result.output), kLinkHeader + kCompletionReport);
  EXPECT_EQ(Ending(result), "exit 0");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResponseFileTest,
    ::testing::Values(
        ResponseCase{
            "ObjectAndLibraryWithMap",
            kWithObjectAndLibrary,
            {"main", "/M"},
            {"MAIN.OBJ+", "UTIL.OBJ+", "EXTRA.OBJ", "MAIN.EXE /B", "MAIN.MAP", "TOOLS.LIB"}},
        // With libraries there is no ";" anywhere, and no map line text.
        ResponseCase{"ObjectAndLibraryWithoutMap",
                     kWithObjectAndLibrary,
                     {"main"},
                     {"MAIN.OBJ+", "UTIL.OBJ+", "EXTRA.OBJ", "MAIN.EXE /B", "", "TOOLS.LIB"}},
        ResponseCase{"ModulesOnlyWithMap",
                     kTwoModules,
                     {"main", "/M"},
                     {"MAIN.OBJ+", "UTIL.OBJ", "MAIN.EXE /B", "MAIN.MAP;"}},
        ResponseCase{"ModulesOnlyWithoutMap",
                     kTwoModules,
                     {"main"},
                     {"MAIN.OBJ+", "UTIL.OBJ", "MAIN.EXE /B", ";"}},
        ResponseCase{"OneModuleHasNoPlus",
                     {.sources = {"MAIN.BAS /Q"}},
                     {"main"},
                     {"MAIN.OBJ", "MAIN.EXE /B", ";"}},
        ResponseCase{"MapWithoutLibraries",
                     {.sources = {"MAIN.BAS /Q", "UTIL"}, .objects = {"EXTRA.OBJ"}},
                     {"main", "/M"},
                     {"MAIN.OBJ+", "UTIL.OBJ+", "EXTRA.OBJ", "MAIN.EXE /B", "MAIN.MAP;"}},
        // Library names get the library section's extension.
        ResponseCase{"LibrariesWithoutObjectsOrMap",
                     {.sources = {"MAIN.BAS /Q", "UTIL"}, .libraries = {"TOOLS.LIB", "MORE"}},
                     {"main"},
                     {"MAIN.OBJ+", "UTIL.OBJ", "MAIN.EXE /B", "", "TOOLS.LIB+", "MORE.LIB"}},
        ResponseCase{"EmptyLinkOptionsKeepTheBlank",
                     {.linker_line = "LinkerName", .sources = {"MAIN.BAS /Q", "UTIL"}},
                     {"main"},
                     {"MAIN.OBJ+", "UTIL.OBJ", "MAIN.EXE ", ";"}},
        // All but the one blank after the linker's name stays in the options.
        ResponseCase{"LinkOptionsKeptAsWritten",
                     {.linker_line = "LinkerName   /B  /NOE", .sources = {"MAIN.BAS /Q"}},
                     {"main"},
                     {"MAIN.OBJ", "MAIN.EXE   /B  /NOE", ";"}},
        ResponseCase{"NoSourceEntries",
                     {.sources = {}, .objects = {"EXTRA.OBJ"}},
                     {"main"},
                     {"EXTRA.OBJ", ".EXE /B", ";"}},
        ResponseCase{"NoEntriesAtAll", {.sources = {}}, {"main"}, {".EXE /B", ";"}}),
    [](const ::testing::TestParamInfo<ResponseCase>& info) { return info.param.name; });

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

  const RunResult result = Make(GetParam().arguments, {.response_file_stays = true});

  EXPECT_EQ(ReadFile(InProject("VELM.RSP")), kOldResponseFile);
  EXPECT_EQ(tools_.Commands(), std::vector<std::string>{});
  EXPECT_EQ(WithSecondsMasked(result.output), kCompletionReport);
  EXPECT_EQ(Ending(result), "exit 0");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SkippedLinkStageTest,
    ::testing::Values(SkippedStageCase{"SlashC", kTwoModules, {"main", "/C"}},
                      SkippedStageCase{"EmptyLinkerName",
                                       {.linker_line = "", .sources = {"MAIN.BAS /Q", "UTIL"}},
                                       {"main"}}),
    [](const ::testing::TestParamInfo<SkippedStageCase>& info) { return info.param.name; });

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
  for (int i = 0; i < 20; ++i) longer += "STALE.OBJ+\r\n";
  WriteProjectFile("VELM.RSP", longer, At("08:00"));

  const RunResult result = Make({"main"});

  EXPECT_EQ(tools_.ResponseFileSeen(1), CrLfLines({"MAIN.OBJ+", "UTIL.OBJ", "MAIN.EXE /B", ";"}));
  EXPECT_EQ(Ending(result), "exit 0");
}

}  // namespace
}  // namespace velm::e2e
