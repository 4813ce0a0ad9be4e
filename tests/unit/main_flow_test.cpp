// Whole runs of the main flow on the fakes, from the banner screen to the
// end of the run: what it writes, what it runs and the exit status it ends
// with.

#include "driver/main_flow.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/blocks.h"
#include "common/labelled_cases.h"
#include "fake/fake_run.h"
#include "unit/project_harness.h"

namespace velm {
namespace {

using test_blocks::CompileBlock;
using test_blocks::FatalStopLine;
using test_blocks::LinkBlock;

// The 2 goes with the 27 ticks set in the test body; change both together. It must stay above
// kUtilCompiledAndLinked, which is built from it at program start.
const std::string kReport = test_blocks::CompletionReport("2");

struct WholeRunCase {
  const char* name;
  std::string command_tail;
  std::optional<std::string> velm_options;
  // Changes to the up-to-date project of MAIN and UTIL.
  std::function<void(FakeRun&)> change;
  std::string output;
  std::vector<std::string> commands;
  std::string response_file;  // as the linker saw it; empty: no link ran
  int exit_status;
};

// Cases print as their label when a test fails.
using test_support::PrintTo;

class WholeRunTest : public ::testing::TestWithParam<WholeRunCase> {};

TEST_P(WholeRunTest, WritesRunsAndEndsWithItsStatus) {
  const WholeRunCase& c = GetParam();
  FakeProject project({.sources = {"MAIN", "UTIL /Z"}, .objects = {"EXTRA"}});
  FakeRun& run = project.run;
  run.command_tail = c.command_tail;
  run.velm_options = c.velm_options;
  // The report's seconds: 27 ticks from the start to the end.
  run.clock.tick_sequence = {5000, 5027};
  c.change(run);

  EXPECT_EQ(run.Make(), c.exit_status);

  EXPECT_EQ(run.console.plain_output, c.output);
  EXPECT_EQ(run.commands.Commands(), c.commands);
  std::string seen;
  for (const CommandRun& command : run.commands.runs) {
    if (command.command == "LINK @VELM.RSP") seen = command.files.at("VELM.RSP").contents;
  }
  EXPECT_EQ(seen, c.response_file);
  EXPECT_EQ(run.files.files.count("VELM.RSP"), 0u);
}

void NoChange(FakeRun&) {}

// At 10:05 UTIL.BAS is newer than UTIL.OBJ of 9:58, so UTIL alone is compiled, and a link follows.
void UtilChanged(FakeRun& run) { run.files.files["UTIL.BAS"].stamp = At(10, 5); }

const std::string kUtilCompiledAndLinked =
    CompileBlock({.command = "BC UTIL.BAS, UTIL.OBJ /Z;"}) + LinkBlock() + kReport;
const std::vector<std::string> kUtilCommands = {"BC UTIL.BAS, UTIL.OBJ /Z;", "LINK @VELM.RSP"};
// Both cases that link give /m, one in the command tail and one in velm_options, and so share this
// text with its map file.
const std::string kResponseWithMap =
    "MAIN.OBJ+\r\nUTIL.OBJ+\r\nEXTRA.OBJ\r\nMAIN.EXE \r\nMAIN.MAP;\r\n";

INSTANTIATE_TEST_SUITE_P(
    Runs, WholeRunTest,
    ::testing::Values(
        WholeRunCase{"UpToDate", "main", std::nullopt, NoChange, kReport, {}, "", 0},
        WholeRunCase{"CompilesOneModuleAndLinks", "main /m", std::nullopt, UtilChanged,
                     kUtilCompiledAndLinked, kUtilCommands, kResponseWithMap, 0},
        WholeRunCase{"OptionsFromVelmOptions", "main", "/m", UtilChanged, kUtilCompiledAndLinked,
                     kUtilCommands, kResponseWithMap, 0},
        WholeRunCase{"CompileErrorEndsTheRun",
                     "main",
                     std::nullopt,
                     [](FakeRun& run) {
                       run.files.files["MAIN.BAS"].stamp = At(10, 5);
                       run.commands.outcomes.push_back({CommandOutcome::Kind::kExited, 2});
                     },
                     CompileBlock({.command = "BC MAIN.BAS, MAIN.OBJ ;"}) +
                         FatalStopLine("Compile error in MAIN.BAS"),
                     {"BC MAIN.BAS, MAIN.OBJ ;"},
                     "",
                     1},
        // A Ctrl-C that reached velm ends it as it ends a process: a shell
        // sees 130 and stops too.
        WholeRunCase{"CtrlCThatReachedVelm",
                     "main",
                     std::nullopt,
                     [](FakeRun& run) {
                       UtilChanged(run);
                       run.commands.outcomes.push_back({CommandOutcome::Kind::kInterrupted, 2});
                       run.commands.interrupt_received = true;
                     },
                     CompileBlock({.command = "BC UTIL.BAS, UTIL.OBJ /Z;"}) +
                         FatalStopLine("CTRL-C pressed"),
                     {"BC UTIL.BAS, UTIL.OBJ /Z;"},
                     "",
                     130},
        // A Ctrl-C sent to the compile alone is a failure like another.
        WholeRunCase{"CtrlCThatEndedACompileAlone",
                     "main",
                     std::nullopt,
                     [](FakeRun& run) {
                       UtilChanged(run);
                       run.commands.outcomes.push_back({CommandOutcome::Kind::kInterrupted, 2});
                     },
                     CompileBlock({.command = "BC UTIL.BAS, UTIL.OBJ /Z;"}) +
                         FatalStopLine("CTRL-C pressed"),
                     {"BC UTIL.BAS, UTIL.OBJ /Z;"},
                     "",
                     1},
        // Every missing file is named before the bell ends the run.
        WholeRunCase{"MissingEntriesEndTheRunWithTheBell",
                     "main",
                     std::nullopt,
                     [](FakeRun& run) {
                       run.files.files.erase("UTIL.BAS");
                       run.files.files.erase("EXTRA.OBJ");
                     },
                     "Error:  Cannot find UTIL.BAS\r\nError:  Cannot find EXTRA.OBJ\r\n\a",
                     {},
                     "",
                     1},
        WholeRunCase{"MissingScriptNamedWithoutExtension",
                     "nosuch",
                     std::nullopt,
                     NoChange,
                     "Error:  Cannot find NOSUCH.BAS\r\n",
                     {},
                     "",
                     1}),
    test_support::CaseName());

}  // namespace
}  // namespace velm
