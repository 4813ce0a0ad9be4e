// /W and /N on the fake platform: the reason of every compile and of the
// link, the blocks a dry run shows, and that a dry run runs, creates,
// changes and deletes nothing.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver/main_flow.h"
#include "unit/script_run.h"

namespace velm {
namespace {

const char* const kCompileHeader = " Compiling:  Press ESC to abort.\r\n";
const char* const kLinkHeader = " Linking:  Press CTRL-C to abort.\r\n";

// MAIN.BAS /Q and UTIL with the object entry EXTRA and the library TOOLS,
// everything up to date: sources 09:50, objects 09:58, MAIN.EXE 10:00,
// EXTRA.OBJ and TOOLS.LIB 09:00.
struct WholeRun {
  WholeRun() {
    fake.plain_mode = true;
    fake.AddFile("MAIN.BAS",
                 ScriptText(MakeScript({.compiler = "CompilerName /A",
                                        .linker = "LinkerName /B",
                                        .sources = {"MAIN.BAS /Q", "UTIL"},
                                        .objects = {"EXTRA"},
                                        .libraries = {"TOOLS"}})),
                 At(9, 50));
    fake.AddFile("UTIL.BAS", "", At(9, 50));
    fake.AddFile("MAIN.OBJ", "", At(9, 58));
    fake.AddFile("UTIL.OBJ", "", At(9, 58));
    fake.AddFile("MAIN.EXE", "", At(10, 0));
    fake.AddFile("EXTRA.OBJ", "", At(9, 0));
    fake.AddFile("TOOLS.LIB", "", At(9, 0));
  }

  // The whole run, from the command tail on; its exit status.
  int Make(const std::string& tail) {
    fake.command_tail = tail;
    const std::optional<int> status = RunToExit([this] { RunMake(fake); });
    return status.value_or(-1);
  }

  void Touch(const std::string& name, FileStamp stamp) { fake.files[name].stamp = stamp; }

  // Every "Reason:  " line, in order.
  std::vector<std::string> Reasons() const { return ReasonLines(fake.plain_output); }

  FakePlatform fake;
};

struct ReasonCase {
  const char* name;
  std::string options;
  std::function<void(WholeRun&)> arrange;
  // The compile reasons in script order, then the link's.
  std::vector<std::string> reasons;
};

class ReasonTest : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(ReasonTest, ShowsTheFirstCauseOfEachCompileAndOfTheLink) {
  const ReasonCase& c = GetParam();
  WholeRun run;
  c.arrange(run);
  EXPECT_EQ(run.Make("MAIN " + c.options), 0) << run.fake.plain_output;
  EXPECT_EQ(run.Reasons(), c.reasons) << run.fake.plain_output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReasonTest,
    ::testing::Values(
        ReasonCase{"NothingToDo", "/W", [](WholeRun&) {}, {}},
        ReasonCase{"SourceNewer", "/W", [](WholeRun& r) { r.Touch("UTIL.BAS", At(10, 5)); },
                   {"UTIL.BAS is newer than UTIL.OBJ.", "a module was compiled."}},
        ReasonCase{"SourceSavedWithinTwoSecondsAfterItsObject", "/W",
                   [](WholeRun& r) {
                     r.Touch("UTIL.BAS", At(9, 58, 1));
                     r.fake.files["UTIL.BAS"].fine_time = 2;
                     r.fake.files["UTIL.OBJ"].fine_time = 1;
                   },
                   {"UTIL.BAS is newer than UTIL.OBJ.", "a module was compiled."}},
        ReasonCase{"ObjectMissing", "/W", [](WholeRun& r) { r.fake.files.erase("UTIL.OBJ"); },
                   {"UTIL.OBJ does not exist.", "a module was compiled."}},
        ReasonCase{"ForceAll", "/W/F", [](WholeRun&) {},
                   {"/F compiles every module.", "/F compiles every module.",
                    "a module was compiled."}},
        ReasonCase{"ForceAllWithLinkOnly", "/W/F/L", [](WholeRun&) {},
                   {"/F links the program."}},
        ReasonCase{"ExecutableMissing", "/W",
                   [](WholeRun& r) {
                     r.fake.files.erase("MAIN.EXE");
                     r.Touch("TOOLS.LIB", At(10, 20));
                   },
                   {"MAIN.EXE does not exist."}},
        ReasonCase{"EntriesInScriptOrder", "/W",
                   [](WholeRun& r) {
                     r.Touch("TOOLS.LIB", At(10, 30));
                     r.Touch("EXTRA.OBJ", At(10, 20));
                     r.Touch("UTIL.BAS", At(10, 5));
                   },
                   {"UTIL.BAS is newer than UTIL.OBJ.", "EXTRA.OBJ is newer than MAIN.EXE."}},
        ReasonCase{"EntryWrittenWithinTwoSecondsAfterTheExecutable", "/W",
                   [](WholeRun& r) {
                     r.Touch("TOOLS.LIB", At(10, 0, 1));
                     r.fake.files["TOOLS.LIB"].fine_time = 2;
                     r.fake.files["MAIN.EXE"].fine_time = 1;
                   },
                   {"TOOLS.LIB is newer than MAIN.EXE."}},
        ReasonCase{"ModuleObjectBeforeALaterCompile", "/W",
                   [](WholeRun& r) {
                     r.Touch("MAIN.OBJ", At(10, 10));
                     r.Touch("UTIL.BAS", At(10, 5));
                   },
                   {"UTIL.BAS is newer than UTIL.OBJ.", "MAIN.OBJ is newer than MAIN.EXE."}},
        ReasonCase{"CompileBeforeALaterModuleObject", "/W",
                   [](WholeRun& r) {
                     r.Touch("MAIN.BAS", At(10, 5));
                     r.Touch("UTIL.OBJ", At(10, 10));
                   },
                   {"MAIN.BAS is newer than MAIN.OBJ.", "a module was compiled."}},
        ReasonCase{"LinkOnlyWithAnObjectNewer", "/L/W",
                   [](WholeRun& r) { r.Touch("UTIL.OBJ", At(10, 10)); },
                   {"UTIL.OBJ is newer than MAIN.EXE."}},
        // /N implies /W.
        ReasonCase{"DryRun", "/N", [](WholeRun& r) { r.Touch("UTIL.BAS", At(10, 5)); },
                   {"UTIL.BAS is newer than UTIL.OBJ.", "a module was compiled."}}),
    [](const ::testing::TestParamInfo<ReasonCase>& info) { return info.param.name; });

TEST(ReasonBlockTest, ReasonLineFollowsEachStatusLine) {
  WholeRun run;
  run.Touch("UTIL.BAS", At(10, 5));
  run.fake.on_command = [&run](const std::string& command) {
    run.fake.WritePlain(command.rfind("Linker", 0) == 0 ? "Linked.\r\n" : "Compiled.\r\n");
  };
  EXPECT_EQ(run.Make("MAIN /W"), 0);
  EXPECT_EQ(run.fake.plain_output,
            std::string(kCompileHeader) + "Reason:  UTIL.BAS is newer than UTIL.OBJ.\r\n" +
                "\r\n" + "CompilerName /A UTIL.BAS, UTIL.OBJ ;\r\n" + "Compiled.\r\n" + "\r\n" +
                kLinkHeader + "Reason:  a module was compiled.\r\n" + "Linked.\r\n" +
                "\r\n Make completed:  0 seconds.\r\n\r\n");
}

// Each file's bytes and stamp, to compare before and after a run.
std::map<std::string, std::pair<std::string, FileStamp>> Contents(const FakePlatform& fake) {
  std::map<std::string, std::pair<std::string, FileStamp>> contents;
  for (const auto& [name, file] : fake.files) contents[name] = {file.contents, file.stamp};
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

TEST_P(DryRunTest, ShowsEveryDecisionAndRunsCreatesOrChangesNothing) {
  const DryRunCase& c = GetParam();
  WholeRun run;
  c.arrange(run);
  // Escape is never polled in a dry run.
  run.fake.keys = {27};
  const auto before = Contents(run.fake);

  EXPECT_EQ(run.Make("MAIN " + c.options), c.exit_status);

  EXPECT_EQ(run.fake.plain_output, c.output);
  EXPECT_TRUE(run.fake.runs.empty());
  EXPECT_EQ(Contents(run.fake), before);
  EXPECT_TRUE(run.fake.deletions.empty());
  EXPECT_EQ(run.fake.keys.size(), 1u);
}

const std::string kDryRunReport = "\r\n Dry run completed:  0 seconds.\r\n\r\n";
// The link command and the response file's lines, as a dry run shows them.
const std::string kDryRunLinkLines =
    "LinkerName @VELM.RSP\r\n"
    "MAIN.OBJ+\r\n"
    "UTIL.OBJ+\r\n"
    "EXTRA.OBJ\r\n"
    "MAIN.EXE /B\r\n"
    "\r\n"
    "TOOLS.LIB\r\n";
const std::string kCompileUtilBlock = std::string(kCompileHeader) +
                                      "Reason:  UTIL.BAS is newer than UTIL.OBJ.\r\n\r\n"
                                      "CompilerName /A UTIL.BAS, UTIL.OBJ ;\r\n\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, DryRunTest,
    ::testing::Values(
        DryRunCase{"NothingToDo", "/N", [](WholeRun&) {}, kDryRunReport, 0},
        DryRunCase{"CompileAndLink", "/N", [](WholeRun& r) { r.Touch("UTIL.BAS", At(10, 5)); },
                   kCompileUtilBlock + kLinkHeader +
                       "Reason:  a module was compiled.\r\n" +
                       kDryRunLinkLines + kDryRunReport,
                   0},
        DryRunCase{"ShortFormAndMapFile", "/n/2/m/f",
                   [](WholeRun&) {},
                   std::string(kCompileHeader) + "Reason:  /F compiles every module.\r\n\r\n" +
                       "CompilerName /A MAIN.BAS /Q\r\n\r\n" + kCompileHeader +
                       "Reason:  /F compiles every module.\r\n\r\n" +
                       "CompilerName /A UTIL.BAS \r\n\r\n" + kLinkHeader +
                       "Reason:  a module was compiled.\r\n"
                       "LinkerName @VELM.RSP\r\n"
                       "MAIN.OBJ+\r\n"
                       "UTIL.OBJ+\r\n"
                       "EXTRA.OBJ\r\n"
                       "MAIN.EXE /B\r\n"
                       "MAIN.MAP\r\n"
                       "TOOLS.LIB\r\n" +
                       kDryRunReport,
                   0},
        DryRunCase{"CompileOnly", "/N/C", [](WholeRun& r) { r.Touch("UTIL.BAS", At(10, 5)); },
                   kCompileUtilBlock + kDryRunReport, 0},
        DryRunCase{"LinkOnly", "/L/N", [](WholeRun& r) { r.Touch("UTIL.OBJ", At(10, 10)); },
                   std::string(kLinkHeader) +
                       "Reason:  UTIL.OBJ is newer than MAIN.EXE.\r\n" +
                       kDryRunLinkLines + kDryRunReport,
                   0},
        // The stops that guard VELM.RSP never apply: it is never opened.
        DryRunCase{"ResponseFileThatCannotBeWritten", "/N",
                   [](WholeRun& r) {
                     r.fake.AddFile("VELM.RSP", "someone else's", At(9, 0));
                     r.fake.refuse_create.insert("VELM.RSP");
                   },
                   kDryRunReport, 0},
        DryRunCase{"MissingFiles", "/N",
                   [](WholeRun& r) {
                     r.fake.files.erase("UTIL.BAS");
                     r.fake.files.erase("TOOLS.LIB");
                   },
                   "Error:  Cannot find UTIL.BAS\r\nError:  Cannot find TOOLS.LIB\r\n\a", 1}),
    [](const ::testing::TestParamInfo<DryRunCase>& info) { return info.param.name; });

}  // namespace
}  // namespace velm
