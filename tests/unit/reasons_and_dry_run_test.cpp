// /W and /N on the fake platform: the reason of every compile and of the
// link, the blocks a dry run shows, and that a dry run runs, creates,
// changes and deletes nothing.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/blocks.h"
#include "common/labelled_cases.h"
#include "unit/project_harness.h"

namespace velm {
namespace {

using test_blocks::CompileBlock;
using test_blocks::LinkBlock;

// MAIN.BAS /Q and UTIL with the object entry EXTRA and the library TOOLS,
// everything up to date.
struct WholeRun : FakeProject {
  // The entries cover both spellings. UTIL, EXTRA and TOOLS get .BAS, .OBJ and .LIB from their
  // sections, and MAIN.EXE takes its name from the first source. /A and /B belong to the tools and
  // /Q to one module, so each shows up in a different place of the expected commands.
  WholeRun()
      : FakeProject({.compiler = "CompilerName /A",
                     .linker = "LinkerName /B",
                     .sources = {"MAIN.BAS /Q", "UTIL"},
                     .objects = {"EXTRA"},
                     .libraries = {"TOOLS"}}) {}
};

// Arrange gets the project after it was dated as up to date, so a case states only what differs
// from that.
struct ReasonCase {
  const char* name;
  std::string options;
  std::function<void(WholeRun&)> arrange;
  // The compile reasons in script order, then the link's.
  std::vector<std::string> reasons;
};

class ReasonTest : public ::testing::TestWithParam<ReasonCase> {};

// The project is built anew for each case, then changed, then made, so no case sees the files of
// another. The list is compared whole: a reason too many fails as well as a missing one.
TEST_P(ReasonTest, ShowsTheFirstCauseOfEachCompileAndOfTheLink) {
  const ReasonCase& c = GetParam();
  WholeRun run;
  c.arrange(run);
  EXPECT_EQ(run.Make("MAIN " + c.options), 0) << run.Output();
  EXPECT_EQ(run.Reasons(), c.reasons) << run.Output();
}

// The usual change is a time of 10:05 or later, past both the objects of 09:58 and the program of
// 10:00. A compile makes the link due as well, hence the second line in most cases that compile;
// with /L no module is compiled, and only the link gives a reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReasonTest,
    ::testing::Values(
        ReasonCase{"NothingToDo", "/W", [](WholeRun&) {}, {}},
        ReasonCase{"SourceNewer",
                   "/W",
                   [](WholeRun& r) { r.Touch("UTIL.BAS", At(10, 5)); },
                   {"UTIL.BAS is newer than UTIL.OBJ.", "a module was compiled."}},
        ReasonCase{"SourceSavedWithinTwoSecondsAfterItsObject",
                   "/W",
                   [](WholeRun& r) {
                     // The stamps of source and object lie within two seconds of each other, so
                     // both files also get a fine time. Only their order matters: 2 against 1
                     // makes the source the newer one.
                     r.Touch("UTIL.BAS", At(9, 58, 1));
                     r.File("UTIL.BAS").fine_time = 2;
                     r.File("UTIL.OBJ").fine_time = 1;
                   },
                   {"UTIL.BAS is newer than UTIL.OBJ.", "a module was compiled."}},
        ReasonCase{"ObjectMissing",
                   "/W",
                   [](WholeRun& r) { r.files.files.erase("UTIL.OBJ"); },
                   {"UTIL.OBJ does not exist.", "a module was compiled."}},
        ReasonCase{
            "ForceAll",
            "/W/F",
            [](WholeRun&) {},
            {"/F compiles every module.", "/F compiles every module.", "a module was compiled."}},
        ReasonCase{"ForceAllWithLinkOnly", "/W/F/L", [](WholeRun&) {}, {"/F links the program."}},
        ReasonCase{"ExecutableMissing",
                   "/W",
                   [](WholeRun& r) {
                     // Two causes for the link at once: the program is gone and a library is dated
                     // later. Only the first may be shown.
                     r.files.files.erase("MAIN.EXE");
                     r.Touch("TOOLS.LIB", At(10, 20));
                   },
                   {"MAIN.EXE does not exist."}},
        ReasonCase{"EntriesInScriptOrder",
                   "/W",
                   [](WholeRun& r) {
                     // The touches run against the script order on purpose. TOOLS.LIB is the
                     // newest, at 10:30, yet the link names EXTRA.OBJ of 10:20, which also goes
                     // before the compile of UTIL. Neither the latest time nor the order of the
                     // touches decides.
                     r.Touch("TOOLS.LIB", At(10, 30));
                     r.Touch("EXTRA.OBJ", At(10, 20));
                     r.Touch("UTIL.BAS", At(10, 5));
                   },
                   {"UTIL.BAS is newer than UTIL.OBJ.", "EXTRA.OBJ is newer than MAIN.EXE."}},
        ReasonCase{"EntryWrittenWithinTwoSecondsAfterTheExecutable",
                   "/W",
                   [](WholeRun& r) {
                     // The same close pair for the link: the library's fine time of 2 against the
                     // program's 1 makes the link due.
                     r.Touch("TOOLS.LIB", At(10, 0, 1));
                     r.File("TOOLS.LIB").fine_time = 2;
                     r.File("MAIN.EXE").fine_time = 1;
                   },
                   {"TOOLS.LIB is newer than MAIN.EXE."}},
        ReasonCase{"ModuleObjectBeforeALaterCompile",
                   "/W",
                   [](WholeRun& r) {
                     // MAIN.OBJ is newer than its own source, so MAIN is not compiled, but at
                     // 10:10 it is newer than the program. MAIN comes before UTIL in the script,
                     // so its object is the first cause and the compile of UTIL the second.
                     r.Touch("MAIN.OBJ", At(10, 10));
                     r.Touch("UTIL.BAS", At(10, 5));
                   },
                   {"UTIL.BAS is newer than UTIL.OBJ.", "MAIN.OBJ is newer than MAIN.EXE."}},
        ReasonCase{"CompileBeforeALaterModuleObject",
                   "/W",
                   [](WholeRun& r) {
                     // The reverse of the case before: now the first module is compiled and the
                     // second has the newer object, so the compile is the cause shown.
                     r.Touch("MAIN.BAS", At(10, 5));
                     r.Touch("UTIL.OBJ", At(10, 10));
                   },
                   {"MAIN.BAS is newer than MAIN.OBJ.", "a module was compiled."}},
        ReasonCase{"LinkOnlyWithAnObjectNewer",
                   "/L/W",
                   [](WholeRun& r) { r.Touch("UTIL.OBJ", At(10, 10)); },
                   {"UTIL.OBJ is newer than MAIN.EXE."}},
        // /N implies /W.
        ReasonCase{"DryRun",
                   "/N",
                   [](WholeRun& r) { r.Touch("UTIL.BAS", At(10, 5)); },
                   {"UTIL.BAS is newer than UTIL.OBJ.", "a module was compiled."}}),
    test_support::CaseName());

// The whole output is compared, which fixes the place of the reason: behind the status line and
// before whatever the tool itself prints.
TEST(ReasonBlockTest, ReasonLineFollowsEachStatusLine) {
  WholeRun run;
  run.Touch("UTIL.BAS", At(10, 5));
  // Plays the part of the tools by writing a line to the console when a command runs. rfind with
  // position 0 matches at the start only, so it asks whether the command begins with "Linker".
  run.commands.on_command = [&run](const std::string& command) {
    run.console.WriteBytes(command.rfind("Linker", 0) == 0 ? "Linked.\r\n" : "Compiled.\r\n");
  };
  EXPECT_EQ(run.Make("MAIN /W"), 0);
  EXPECT_EQ(run.Output(),
            CompileBlock({.command = "CompilerName /A UTIL.BAS, UTIL.OBJ ;",
                          .output = "Compiled.\r\n",
                          .reason = "UTIL.BAS is newer than UTIL.OBJ."}) +
                LinkBlock({.reason = "a module was compiled.", .output = "Linked.\r\n"}) +
                test_blocks::CompletionReport("0"));
}

// Each file's bytes and stamp, to compare before and after a run.
std::map<std::string, std::pair<std::string, FileStamp>> Contents(const FakeFiles& files) {
  // The snapshot holds copies, so a later change to the files cannot reach it. As it is keyed by
  // name, a file created or removed makes two snapshots differ just as changed bytes or a new
  // stamp do.
  std::map<std::string, std::pair<std::string, FileStamp>> contents;
  for (const auto& [name, file] : files.files) contents[name] = {file.contents, file.stamp};
  return contents;
}

struct DryRunCase {
  const char* name;
  std::string options;
  std::function<void(WholeRun&)> arrange;
  std::string output;
  int exit_status;
};

class DryRunTest : public ::testing::TestWithParam<DryRunCase> {};

// A waiting Escape key serves as a probe: it must still be in the queue at the end.
TEST_P(DryRunTest, ShowsEveryDecisionAndRunsCreatesOrChangesNothing) {
  const DryRunCase& c = GetParam();
  WholeRun run;
  c.arrange(run);
  // Escape is never polled in a dry run.
  run.console.keys = {27};
  // Taken after arrange, so the case's own changes are part of the starting state and only those
  // of the run count.
  const auto before = Contents(run.files);

  EXPECT_EQ(run.Make("MAIN " + c.options), c.exit_status);

  EXPECT_EQ(run.Output(), c.output);
  EXPECT_TRUE(run.commands.runs.empty());
  EXPECT_EQ(Contents(run.files), before);
  // Needed beside the snapshots: a file created and deleted again within the run would leave them
  // equal.
  EXPECT_TRUE(run.files.deletions.empty());
  EXPECT_EQ(run.console.keys.size(), 1u);
}

// Closes the expected output of each case that ends with status 0; the case with missing files
// stops without it.
const std::string kDryRunReport = test_blocks::DryRunReport("0");
// The link command and the response file's lines, as a dry run shows them.
const std::string kDryRunLinkLines =
    "LinkerName @VELM.RSP\r\n"
    "MAIN.OBJ+\r\n"
    "UTIL.OBJ+\r\n"
    "EXTRA.OBJ\r\n"
    "MAIN.EXE /B\r\n"
    "\r\n"
    "TOOLS.LIB\r\n";
// No output is given, because a dry run shows the command but no tool runs to print anything.
const std::string kCompileUtilBlock =
    CompileBlock({.command = "CompilerName /A UTIL.BAS, UTIL.OBJ ;",
                  .reason = "UTIL.BAS is newer than UTIL.OBJ."});

// With /n/2/m/f, in small letters, the compile commands lose the object's name and the ";", and
// UTIL, which has no options, keeps a blank at its end. MAIN.MAP fills the line between program
// and library that is empty in the other link blocks.
INSTANTIATE_TEST_SUITE_P(
    Cases, DryRunTest,
    ::testing::Values(
        DryRunCase{"NothingToDo", "/N", [](WholeRun&) {}, kDryRunReport, 0},
        DryRunCase{"CompileAndLink", "/N", [](WholeRun& r) { r.Touch("UTIL.BAS", At(10, 5)); },
                   kCompileUtilBlock +
                       LinkBlock({.reason = "a module was compiled.", .output = kDryRunLinkLines}) +
                       kDryRunReport,
                   0},
        DryRunCase{"ShortFormAndMapFile", "/n/2/m/f", [](WholeRun&) {},
                   CompileBlock({.command = "CompilerName /A MAIN.BAS /Q",
                                 .reason = "/F compiles every module."}) +
                       CompileBlock({.command = "CompilerName /A UTIL.BAS ",
                                     .reason = "/F compiles every module."}) +
                       LinkBlock({.reason = "a module was compiled.",
                                  .output = "LinkerName @VELM.RSP\r\n"
                                            "MAIN.OBJ+\r\n"
                                            "UTIL.OBJ+\r\n"
                                            "EXTRA.OBJ\r\n"
                                            "MAIN.EXE /B\r\n"
                                            "MAIN.MAP\r\n"
                                            "TOOLS.LIB\r\n"}) +
                       kDryRunReport,
                   0},
        DryRunCase{"CompileOnly", "/N/C", [](WholeRun& r) { r.Touch("UTIL.BAS", At(10, 5)); },
                   kCompileUtilBlock + kDryRunReport, 0},
        DryRunCase{
            "LinkOnly", "/L/N", [](WholeRun& r) { r.Touch("UTIL.OBJ", At(10, 10)); },
            LinkBlock({.reason = "UTIL.OBJ is newer than MAIN.EXE.", .output = kDryRunLinkLines}) +
                kDryRunReport,
            0},
        // The stops that guard VELM.RSP never apply: it is never opened.
        DryRunCase{"ResponseFileThatCannotBeWritten", "/N",
                   [](WholeRun& r) {
                     // The file has foreign bytes and refuses to be created anew. The run must
                     // still end with status 0, and the snapshots show that the bytes stayed.
                     r.files.AddFile("VELM.RSP", "someone else's", At(9, 0));
                     r.files.refuse_create["VELM.RSP"] = "it belongs to another user";
                   },
                   kDryRunReport, 0},
        DryRunCase{"MissingFiles", "/N",
                   [](WholeRun& r) {
                     // Erasing straight from the map does not count as a deletion by the run, so
                     // the list of deletions stays empty. Both missing files are reported in one
                     // run, source before library, with a single bell behind the last and status
                     // 1.
                     r.files.files.erase("UTIL.BAS");
                     r.files.files.erase("TOOLS.LIB");
                   },
                   "Error:  Cannot find UTIL.BAS\r\nError:  Cannot find TOOLS.LIB\r\n\a", 1}),
    test_support::CaseName());

}  // namespace
}  // namespace velm
