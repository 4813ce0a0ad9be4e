// /W end to end: every reason a compile or the link can have, each in its
// block, from file times in a real directory. The reasons depfiles give
// are the depfile cases (depfile_decisions_test.cpp).

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/labelled_cases.h"
#include "e2e/project_fixture_support.h"

namespace velm::e2e {
namespace {

// MAIN has an option and UTIL has none, so the two expected commands below end differently: "/Q;"
// against " ;".
const ProjectScript kScript = {.sources = {"MAIN.BAS /Q", "UTIL"}, .libraries = {"TOOLS.LIB"}};
const std::string kCompileMain = "CompilerName /A MAIN.BAS, MAIN.OBJ /Q;";
const std::string kCompileUtil = "CompilerName /A UTIL.BAS, UTIL.OBJ ;";
constexpr const char* kMissing = "";
// Built from kCompileUtil, so it must stay below it: constants of one file are initialized in the
// order they are written.
const std::string kUtilSourceNewer =
    CompileBlock({.command = kCompileUtil, .reason = "UTIL.BAS is newer than UTIL.OBJ."});

// One run of velm on the standard project: what is changed on disk first, what is typed, and the
// whole text that must come back.
struct ReasonCase {
  const char* name;
  // Each element is one word of the command line; joined options such as "/L/F/W" stay a single
  // word.
  std::vector<std::string> arguments;
  // Changes to the up-to-date project: a file's new time, or kMissing.
  std::vector<std::pair<std::string, std::string>> changes;
  // Compile blocks in the order they run, then the link block. The test adds the completion report
  // itself, so a case must not include it.
  std::string expected_output;  // before the completion report
};

class ReasonTest : public ProjectTest, public ::testing::WithParamInterface<ReasonCase> {};

// The project is written up to date first and then disturbed, so each block in the output comes
// from the case's changes or its options. The output is compared whole: a block too many fails the
// test just as a missing one does.
TEST_P(ReasonTest, EachBlockTellsWhyItRuns) {
  const ReasonCase& c = GetParam();
  WriteStandardProject(kScript);
  for (const auto& [name, time] : c.changes) {
    if (time == kMissing) {
      // A failed removal ends the test here, since velm would otherwise run on a project that is
      // still up to date and the mismatch would mislead.
      ASSERT_EQ(std::remove(InProject(name).c_str()), 0) << name;
    } else {
      SetTime(name, time);
    }
  }

  const RunResult result = Make(c.arguments);

  // The seconds a run takes differ from run to run, so they are masked before the comparison.
  EXPECT_EQ(WithSecondsMasked(result.output), c.expected_output + kCompletionReport);
  EXPECT_EQ(Ending(result), "exit 0");
}

// Cases where a module is compiled, so the link that follows gives "a module was compiled." as its
// reason. Except under /F, only UTIL is disturbed, and the absence of a MAIN block shows that MAIN
// is left alone. The last case puts the source at 09:58:01 and its object at 09:58:00: a single
// second is enough to count as newer.
INSTANTIATE_TEST_SUITE_P(
    Modules, ReasonTest,
    ::testing::Values(
        ReasonCase{"SourceNewer",
                   {"main", "/W"},
                   {{"UTIL.BAS", At("10:05")}},
                   kUtilSourceNewer + LinkBlock({.reason = "a module was compiled."})},
        ReasonCase{"ObjectMissing",
                   {"main", "/W"},
                   {{"UTIL.OBJ", kMissing}},
                   CompileBlock({.command = kCompileUtil, .reason = "UTIL.OBJ does not exist."}) +
                       LinkBlock({.reason = "a module was compiled."})},
        ReasonCase{
            "ForceAll",
            {"main", "/F/W"},
            {},
            CompileBlock({.command = kCompileMain, .reason = "/F compiles every module."}) +
                CompileBlock({.command = kCompileUtil, .reason = "/F compiles every module."}) +
                LinkBlock({.reason = "a module was compiled."})},
        ReasonCase{"SourceSavedWithinTwoSecondsAfterItsObject",
                   {"main", "/W"},
                   {{"UTIL.BAS", At("09:58:01")}, {"UTIL.OBJ", At("09:58:00")}},
                   kUtilSourceNewer + LinkBlock({.reason = "a module was compiled."})}),
    test_support::CaseName());

// Cases about the reason for the link. An object moved to 10:10 is newer than its own source as
// well as the executable, so nothing is compiled and only the link runs. With /L, /F gives the
// link a reason of its own and forces no compile. In the last case UTIL is compiled too, yet the
// link keeps the library as its reason, so a later cause does not replace an earlier one.
INSTANTIATE_TEST_SUITE_P(
    Link, ReasonTest,
    ::testing::Values(ReasonCase{"ExecutableMissing",
                                 {"main", "/W"},
                                 {{"MAIN.EXE", kMissing}},
                                 LinkBlock({.reason = "MAIN.EXE does not exist."})},
                      ReasonCase{"LibraryNewer",
                                 {"main", "/W"},
                                 {{"TOOLS.LIB", At("10:20")}},
                                 LinkBlock({.reason = "TOOLS.LIB is newer than MAIN.EXE."})},
                      ReasonCase{"ModuleObjectNewer",
                                 {"main", "/W"},
                                 {{"UTIL.OBJ", At("10:10")}},
                                 LinkBlock({.reason = "UTIL.OBJ is newer than MAIN.EXE."})},
                      ReasonCase{"ModuleObjectNewerLinkOnly",
                                 {"main", "/L/W"},
                                 {{"UTIL.OBJ", At("10:10")}},
                                 LinkBlock({.reason = "UTIL.OBJ is newer than MAIN.EXE."})},
                      ReasonCase{"ForceAllLinkOnly",
                                 {"main", "/L/F/W"},
                                 {},
                                 LinkBlock({.reason = "/F links the program."})},
                      // The first cause the run meets: the library while the script is
                      // read, before the compile.
                      ReasonCase{"FirstCauseMet",
                                 {"main", "/W"},
                                 {{"TOOLS.LIB", At("10:20")}, {"UTIL.BAS", At("10:05")}},
                                 kUtilSourceNewer +
                                     LinkBlock({.reason = "TOOLS.LIB is newer than MAIN.EXE."})}),
    test_support::CaseName());

}  // namespace
}  // namespace velm::e2e
