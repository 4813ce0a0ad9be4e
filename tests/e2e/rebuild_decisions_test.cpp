// Which modules are compiled and whether the program is linked, end to end:
// file times in, commands run out.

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
const std::string kLink = "LinkerName @VELM.RSP";
constexpr const char* kMissing = "";

struct DecisionCase {
  const char* name;
  std::vector<std::string> arguments;
  // Changes to the up-to-date project: a file's new time, or kMissing.
  std::vector<std::pair<std::string, std::string>> changes;
  std::vector<std::string> compiles;  // commands, in order
  bool linked;
};

class RebuildDecisionTest : public ProjectTest,
                            public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(RebuildDecisionTest, CompilesAndLinksWhatIsOutOfDate) {
  const DecisionCase& c = GetParam();
  WriteStandardProject(kScript);
  for (const auto& [name, time] : c.changes) {
    if (time == kMissing) {
      ASSERT_EQ(std::remove(InProject(name).c_str()), 0) << name;
    } else {
      SetTime(name, time);
    }
  }

  const RunResult result = Make(c.arguments);

  std::vector<std::string> commands = c.compiles;
  std::string expected;
  for (const std::string& command : c.compiles) expected += CompileBlock(command);
  if (c.linked) {
    commands.push_back(kLink);
    expected += kLinkHeader;
  }
  expected += kCompletionReport;
  EXPECT_EQ(tools_.Commands(), commands);
  EXPECT_EQ(WithSecondsMasked(result.output), expected);
  EXPECT_EQ(Ending(result), "exit 0");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RebuildDecisionTest,
    ::testing::Values(
        DecisionCase{"NothingChanged", {"main"}, {}, {}, false},
        DecisionCase{
            "OneSourceEdited", {"main"}, {{"UTIL.BAS", At("10:05")}}, {kCompileUtil}, true},
        DecisionCase{"NoExecutable", {"main"}, {{"MAIN.EXE", kMissing}}, {}, true},
        DecisionCase{"ObjectMissing", {"main"}, {{"UTIL.OBJ", kMissing}}, {kCompileUtil}, true},
        // Equal stamps (one two-second unit) go by the full modification
        // time: here each product was written after what it is made from.
        DecisionCase{"EqualStampsWithProductsWrittenLater",
                     {"main"},
                     {{"UTIL.BAS", At("09:58:10")},
                      {"UTIL.OBJ", At("09:58:11")},
                      {"MAIN.OBJ", At("10:00:00")},
                      {"MAIN.EXE", At("10:00:01")}},
                     {},
                     false},
        DecisionCase{"SourceSavedWithinTwoSecondsAfterItsObject",
                     {"main"},
                     {{"UTIL.BAS", At("09:58:11")}, {"UTIL.OBJ", At("09:58:10")}},
                     {kCompileUtil},
                     true},
        DecisionCase{"ObjectWrittenWithinTwoSecondsAfterTheExecutable",
                     {"main"},
                     {{"MAIN.OBJ", At("10:00:01")}},
                     {},
                     true},
        // Both dates count as 1 January 1980; the full time still decides.
        DecisionCase{"SourceAndObjectBefore1980",
                     {"main"},
                     {{"UTIL.BAS", "1979-06-01 00:00:00"}, {"UTIL.OBJ", "1978-01-01 00:00:00"}},
                     {kCompileUtil},
                     true},
        DecisionCase{"ObjectAndSourceBefore1980",
                     {"main"},
                     {{"UTIL.BAS", "1978-01-01 00:00:00"}, {"UTIL.OBJ", "1979-06-01 00:00:00"}},
                     {},
                     false},
        DecisionCase{"LibraryWrittenWithinTwoSecondsAfterTheExecutable",
                     {"main"},
                     {{"TOOLS.LIB", At("10:00:01")}},
                     {},
                     true},
        DecisionCase{"SourceOneTwoSecondUnitNewer",
                     {"main"},
                     {{"UTIL.BAS", At("09:58:12")}, {"UTIL.OBJ", At("09:58:11")}},
                     {kCompileUtil},
                     true},
        DecisionCase{
            "ObjectNewerThanTheExecutable", {"main"}, {{"UTIL.OBJ", At("10:10")}}, {}, true},
        DecisionCase{
            "LibraryNewerThanTheExecutable", {"main"}, {{"TOOLS.LIB", At("10:20")}}, {}, true},
        // Stamps compare signed: 2044 counts as older than everything.
        DecisionCase{"SourceDated2044", {"main"}, {{"UTIL.BAS", "2044-01-01 00:00:00"}}, {}, false},
        DecisionCase{"MissingSourceAndLibraryWithSlashE",
                     {"main", "/E"},
                     {{"UTIL.BAS", kMissing}, {"TOOLS.LIB", kMissing}},
                     {},
                     false},
        DecisionCase{"MissingExecutableStillLinksWithSlashE",
                     {"main", "/E"},
                     {{"UTIL.BAS", kMissing}, {"MAIN.EXE", kMissing}},
                     {},
                     true},
        DecisionCase{
            "SlashLCompilesNothing", {"main", "/L"}, {{"UTIL.BAS", At("10:05")}}, {}, false},
        DecisionCase{"SlashLWithAnObjectNewerThanTheExecutable",
                     {"main", "/L"},
                     {{"UTIL.BAS", At("10:05")}, {"UTIL.OBJ", At("10:10")}},
                     {},
                     true},
        DecisionCase{
            "SlashLWithAMissingObject", {"main", "/L"}, {{"UTIL.OBJ", kMissing}}, {}, false},
        DecisionCase{
            "SlashFBuildsEverything", {"main", "/F"}, {}, {kCompileMain, kCompileUtil}, true},
        DecisionCase{"SlashLAndSlashFLinkOnly", {"main", "/L/F"}, {}, {}, true},
        DecisionCase{"SlashCCompilesButDoesNotLink",
                     {"main", "/C"},
                     {{"UTIL.BAS", At("10:05")}},
                     {kCompileUtil},
                     false}),
    [](const ::testing::TestParamInfo<DecisionCase>& info) { return info.param.name; });

}  // namespace
}  // namespace velm::e2e
