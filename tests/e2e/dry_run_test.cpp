// /N end to end: every decision of a real run shown, no command run, and
// the tree exactly as it was, VELM.RSP included.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/labelled_cases.h"
#include "e2e/project_fixture_support.h"

namespace velm::e2e {
namespace {

const ProjectScript kScript = {
    .sources = {"MAIN.BAS /Q", "UTIL"}, .objects = {"EXTRA.OBJ"}, .libraries = {"TOOLS.LIB"}};
const std::string kCompileMain = "CompilerName /A MAIN.BAS, MAIN.OBJ /Q;";
const std::string kCompileUtil = "CompilerName /A UTIL.BAS, UTIL.OBJ ;";
// A mark, not a time: the test compares it by content with a std::string, so no case may use the
// same text as a real time.
constexpr const char* kMissing = "";

// The link block of a dry run: the link command and the response file's
// lines.
std::string DryLinkBlock(const std::string& reason, const std::string& map_line) {
  // A plus sign ends each object line that another object follows, so EXTRA.OBJ, the last, has
  // none. map_line stands between the executable's line and the library's, and is MAIN.MAP when
  // the run is given /M.
  return LinkBlock({.reason = reason,
                    .output = CrLfLines({"LinkerName @VELM.RSP", "MAIN.OBJ+", "UTIL.OBJ+",
                                         "EXTRA.OBJ", "MAIN.EXE /B", map_line, "TOOLS.LIB"})});
}

struct DryRunCase {
  const char* name;
  std::vector<std::string> arguments;
  // Changes to the up-to-date project: a file's new time, or kMissing.
  std::vector<std::pair<std::string, std::string>> changes;
  std::string expected_output;  // seconds masked
  const char* expected_ending;
};

class DryRunTest : public ProjectTest, public ::testing::WithParamInterface<DryRunCase> {};

TEST_P(DryRunTest, ShowsWhatARunWouldDoAndLeavesTheTreeAsItWas) {
  const DryRunCase& c = GetParam();
  WriteStandardProject(kScript);
  // A depfile that makes MAIN out of date, and a response file of another
  // run: neither may change.
  WriteProjectFile("MAIN.d", "MAIN.OBJ: MAIN.BAS COMMON.INC\n", At("09:58"));
  // At 09:00 the header leaves MAIN.OBJ up to date, as NothingToDo expects; CompilesAndLinks moves
  // it to 10:30, and only then does the depfile call for a compile.
  WriteProjectFile("COMMON.INC", "", At("09:00"));
  WriteProjectFile("VELM.RSP", "another run's lines\r\n", At("09:00"));
  // The case's changes come after the files above are written, so that they can override the times
  // given there.
  for (const auto& [name, time] : c.changes) {
    if (time == kMissing) {
      ASSERT_EQ(std::remove(InProject(name).c_str()), 0) << name;
    } else {
      SetTime(name, time);
    }
  }
  // Taken once the tree is in its final state: an earlier snapshot would count the test's own
  // changes as the run's.
  const Snapshot before = TakeSnapshot(project_);

  const RunResult result = Make(c.arguments, {.response_file_stays = true});

  EXPECT_EQ(WithSecondsMasked(result.output), c.expected_output);
  EXPECT_EQ(Ending(result), c.expected_ending);
  // Two separate proofs: no tool was called, and no file was added, removed, rewritten or given a
  // new time.
  EXPECT_EQ(tools_.Commands(), std::vector<std::string>{});
  EXPECT_EQ(SnapshotDifferences(before, TakeSnapshot(project_)), std::vector<std::string>{});
}

// CompileOnly expects no link block although a module is out of date, and LinkOnly no compile
// block although UTIL.BAS is newer; its link is due to EXTRA.OBJ alone. MissingFiles expects both
// names to be told before the run fails, with no completion report.
INSTANTIATE_TEST_SUITE_P(
    Cases, DryRunTest,
    ::testing::Values(
        DryRunCase{"NothingToDo", {"main", "/N"}, {}, kDryRunReport, "exit 0"},
        DryRunCase{"CompilesAndLinks",
                   {"main", "/N"},
                   {{"COMMON.INC", At("10:30")}, {"UTIL.BAS", At("10:05")}},
                   CompileBlock({.command = kCompileMain,
                                 .reason = "COMMON.INC is newer than MAIN.OBJ."}) +
                       CompileBlock({.command = kCompileUtil,
                                     .reason = "UTIL.BAS is newer than UTIL.OBJ."}) +
                       DryLinkBlock("a module was compiled.", "") + kDryRunReport,
                   "exit 0"},
        DryRunCase{"WithMapFile",
                   {"main", "/M/N"},
                   {{"MAIN.EXE", kMissing}},
                   DryLinkBlock("MAIN.EXE does not exist.", "MAIN.MAP") + kDryRunReport,
                   "exit 0"},
        DryRunCase{
            "CompileOnly",
            {"main", "/C/N"},
            {{"UTIL.BAS", At("10:05")}},
            CompileBlock({.command = kCompileUtil, .reason = "UTIL.BAS is newer than UTIL.OBJ."}) +
                kDryRunReport,
            "exit 0"},
        DryRunCase{"LinkOnly",
                   {"main", "/L/N"},
                   {{"UTIL.BAS", At("10:05")}, {"EXTRA.OBJ", At("10:20")}},
                   DryLinkBlock("EXTRA.OBJ is newer than MAIN.EXE.", "") + kDryRunReport,
                   "exit 0"},
        DryRunCase{"MissingFiles",
                   {"main", "/N"},
                   {{"UTIL.BAS", kMissing}, {"EXTRA.OBJ", kMissing}},
                   "Error:  Cannot find UTIL.BAS\r\nError:  Cannot find EXTRA.OBJ\r\n\a",
                   "exit 1"}),
    test_support::CaseName());

}  // namespace
}  // namespace velm::e2e
