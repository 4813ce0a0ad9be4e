// /W end to end: every reason a compile or the link can have, each in its
// block, from file times and depfiles in a real directory.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "e2e/project_fixture_support.h"

namespace velm::e2e {
namespace {

const ProjectScript kScript = {.sources = {"MAIN.BAS /Q", "UTIL"}, .libraries = {"TOOLS.LIB"}};
const std::string kCompileMain = "CompilerName /A MAIN.BAS, MAIN.OBJ /Q;";
const std::string kCompileUtil = "CompilerName /A UTIL.BAS, UTIL.OBJ ;";
constexpr const char* kMissing = "";

std::string CompileBlockFor(const std::string& reason, const std::string& command) {
  return " Compiling:  Press ESC to abort.\r\nReason:  " + reason + "\r\n\r\n" + command +
         "\r\n\r\n";
}

std::string LinkBlockFor(const std::string& reason) {
  return kLinkHeader + "Reason:  " + reason + "\r\n";
}

struct ProjectFile {
  std::string name;
  std::string contents;
  std::string time;
};

struct ReasonCase {
  const char* name;
  std::vector<std::string> arguments;
  // Changes to the up-to-date project: a file's new time, or kMissing.
  std::vector<std::pair<std::string, std::string>> changes;
  std::vector<ProjectFile> added;
  std::string expected_output;  // before the completion report
};

class ReasonTest : public ProjectTest, public ::testing::WithParamInterface<ReasonCase> {};

TEST_P(ReasonTest, EachBlockTellsWhyItRuns) {
  const ReasonCase& c = GetParam();
  WriteStandardProject(kScript);
  for (const auto& [name, time] : c.changes) {
    if (time == kMissing) {
      ASSERT_EQ(std::remove(InProject(name).c_str()), 0) << name;
    } else {
      SetTime(name, time);
    }
  }
  for (const ProjectFile& file : c.added) WriteProjectFile(file.name, file.contents, file.time);

  const RunResult result = Make(c.arguments);

  EXPECT_EQ(WithSecondsMasked(result.output), c.expected_output + kCompletionReport);
  EXPECT_EQ(Ending(result), "exit 0");
}

INSTANTIATE_TEST_SUITE_P(
    Modules, ReasonTest,
    ::testing::Values(
        ReasonCase{"SourceNewer", {"main", "/W"}, {{"UTIL.BAS", At("10:05")}}, {},
                   CompileBlockFor("UTIL.BAS is newer than UTIL.OBJ.", kCompileUtil) +
                       LinkBlockFor("a module was compiled.")},
        ReasonCase{"ObjectMissing", {"main", "/W"}, {{"UTIL.OBJ", kMissing}}, {},
                   CompileBlockFor("UTIL.OBJ does not exist.", kCompileUtil) +
                       LinkBlockFor("a module was compiled.")},
        ReasonCase{"ForceAll", {"main", "/F/W"}, {}, {},
                   CompileBlockFor("/F compiles every module.", kCompileMain) +
                       CompileBlockFor("/F compiles every module.", kCompileUtil) +
                       LinkBlockFor("a module was compiled.")},
        ReasonCase{"HeaderNewer",
                   {"main", "/W"},
                   {},
                   {{"UTIL.d", "UTIL.OBJ: UTIL.BAS COMMON.INC\n", At("09:58")},
                    {"COMMON.INC", "", At("10:30")}},
                   CompileBlockFor("COMMON.INC is newer than UTIL.OBJ.", kCompileUtil) +
                       LinkBlockFor("a module was compiled.")},
        ReasonCase{"HeaderDeleted",
                   {"main", "/W"},
                   {},
                   {{"UTIL.d", "UTIL.OBJ: UTIL.BAS GONE.INC\n", At("09:58")}},
                   CompileBlockFor("GONE.INC does not exist.", kCompileUtil) +
                       LinkBlockFor("a module was compiled.")},
        ReasonCase{"DepfileTruncated",
                   {"main", "/W"},
                   {},
                   {{"UTIL.d", "UTIL.OBJ: UTIL.BAS \\", At("09:58")}},
                   CompileBlockFor("UTIL.d cannot be read.", kCompileUtil) +
                       LinkBlockFor("a module was compiled.")},
        ReasonCase{"SourceSavedWithinTwoSecondsAfterItsObject",
                   {"main", "/W"},
                   {{"UTIL.BAS", At("09:58:01")}, {"UTIL.OBJ", At("09:58:00")}},
                   {},
                   CompileBlockFor("UTIL.BAS is newer than UTIL.OBJ.", kCompileUtil) +
                       LinkBlockFor("a module was compiled.")}),
    [](const ::testing::TestParamInfo<ReasonCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Link, ReasonTest,
    ::testing::Values(
        ReasonCase{"ExecutableMissing", {"main", "/W"}, {{"MAIN.EXE", kMissing}}, {},
                   LinkBlockFor("MAIN.EXE does not exist.")},
        ReasonCase{"LibraryNewer", {"main", "/W"}, {{"TOOLS.LIB", At("10:20")}}, {},
                   LinkBlockFor("TOOLS.LIB is newer than MAIN.EXE.")},
        ReasonCase{"ModuleObjectNewer", {"main", "/W"}, {{"UTIL.OBJ", At("10:10")}}, {},
                   LinkBlockFor("UTIL.OBJ is newer than MAIN.EXE.")},
        ReasonCase{"ModuleObjectNewerLinkOnly", {"main", "/L/W"}, {{"UTIL.OBJ", At("10:10")}},
                   {}, LinkBlockFor("UTIL.OBJ is newer than MAIN.EXE.")},
        ReasonCase{"ForceAllLinkOnly", {"main", "/L/F/W"}, {}, {},
                   LinkBlockFor("/F links the program.")},
        // The first cause the run meets: the library while the script is
        // read, before the compile.
        ReasonCase{"FirstCauseMet",
                   {"main", "/W"},
                   {{"TOOLS.LIB", At("10:20")}, {"UTIL.BAS", At("10:05")}},
                   {},
                   CompileBlockFor("UTIL.BAS is newer than UTIL.OBJ.", kCompileUtil) +
                       LinkBlockFor("TOOLS.LIB is newer than MAIN.EXE.")}),
    [](const ::testing::TestParamInfo<ReasonCase>& info) { return info.param.name; });

}  // namespace
}  // namespace velm::e2e
