// Signals that reach velm while commands run, with the commands run through
// /bin/sh and sleeping in a process the tool started (so a signal to the
// shell alone would not reach it): nothing velm ran is still running a
// moment after velm has ended.

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "e2e/project_fixture_support.h"

namespace velm::e2e {
namespace {

const ProjectScript kThreeModules = {.sources = {"MAIN.BAS", "UTIL", "MORE"}};

const std::string kCompilerLine = "CompilerName /A";

std::string CompileCommand(const std::string& compiler_line, const std::string& module) {
  return compiler_line + " " + module + ".BAS, " + module + ".OBJ ;";
}

// The process groups of the logged runs; each run must not have come to its
// own end.
std::vector<int> GroupsOfRunsCutShort(const std::vector<ToolRun>& runs) {
  std::vector<int> groups;
  for (const ToolRun& run : runs) {
    EXPECT_EQ(run.end, -1) << run.arguments << " ran to its end";
    groups.push_back(run.process_group);
  }
  return groups;
}

enum class Stage { kSequentialCompile, kParallelCompile, kLink };

struct EndingCase {
  const char* name;
  Stage stage;
  std::string signal_name;  // as kill(1) takes it
  int signal;
};

class EndingSignalTest : public ProjectTest, public ::testing::WithParamInterface<EndingCase> {
 protected:
  // How many commands run when the signal comes.
  static int Started() { return GetParam().stage == Stage::kParallelCompile ? 2 : 1; }

  // The tool that runs at the stage sends the signal to velm alone, once its
  // share of commands has started, and sleeps on.
  RunResult MakeUntilTheSignal(ToolBehaviour tool, MakeSettings settings) {
    const EndingCase& c = GetParam();
    tool.logs_runs = true;
    tool.sleeps = "30";
    tool.signals_velm = c.signal_name;
    tool.waits_for_sleepers = Started();
    if (c.stage == Stage::kLink) {
      tools_.InstallLinker("LinkerName", tool, "MAIN.EXE");
    } else {
      tools_.InstallCompiler("CompilerName", tool);
    }
    WriteStandardProject(kThreeModules);
    WriteProjectFile("MORE.BAS", "", At("09:50"));
    WriteProjectFile("MORE.OBJ", "", At("09:58"));
    std::vector<std::string> arguments = {"main", "/F"};
    if (c.stage == Stage::kParallelCompile) arguments[1] = "/F/J2";
    if (c.stage == Stage::kLink) {
      arguments.pop_back();
      EXPECT_EQ(std::remove(InProject("MAIN.EXE").c_str()), 0);
    }
    settings.logging_interpreter = false;
    return Make(arguments, settings);
  }

  // What velm showed before the signal came.
  static std::string Shown() {
    switch (GetParam().stage) {
      case Stage::kSequentialCompile:
        return CompileBlockStart({.command = CompileCommand(kCompilerLine, "MAIN")});
      case Stage::kLink:
        return LinkBlock();
      case Stage::kParallelCompile:
        break;
    }
    return "";
  }
};

TEST_P(EndingSignalTest, EndsEveryCommandThenVelmWithoutAWordMore) {
  const RunResult result = MakeUntilTheSignal({}, {});

  EXPECT_EQ(Ending(result), "signal " + std::to_string(GetParam().signal));
  const std::vector<ToolRun> runs = tools_.Runs();
  EXPECT_EQ(runs.size(), static_cast<std::size_t>(Started()));
  EXPECT_EQ(SurvivorsOfGroups(GroupsOfRunsCutShort(runs)), std::vector<int>{})
      << "still running after velm ended";
  EXPECT_EQ(result.output, Shown());
}

// Each command traps the signal and leaves its last work to a process of
// its own, which outlives its parent: velm waits for that one too, with
// VELM.RSP still there for a linker's. (That process holds none of the
// test's pipes, which would make the test wait for it instead.)
TEST_P(EndingSignalTest, WaitsUntilNothingACommandStartedIsLeft) {
  const std::string late = root_.Path("late.log");
  const RunResult result = MakeUntilTheSignal(
      {.traps = "(sleep 0.3; if [ -e VELM.RSP ]; then echo late, VELM.RSP there; else echo late; "
                "fi >> \"" +
                late + "\") >/dev/null 2>&1 & exit 1"},
      // The shell of a tool that goes on says on standard error that its
      // sleep was ended.
      {.error_apart = true});

  EXPECT_EQ(Ending(result), "signal " + std::to_string(GetParam().signal));
  EXPECT_EQ(
      ReadLines(late),
      std::vector<std::string>(static_cast<std::size_t>(Started()),
                               GetParam().stage == Stage::kLink ? "late, VELM.RSP there" : "late"));
  for (const ToolRun& run : tools_.Runs()) {
    EXPECT_EQ(LiveProcessesOfGroup(run.process_group), std::vector<int>{})
        << run.arguments << ": its group outlived velm";
  }
  EXPECT_EQ(result.output, Shown());
}

// The compiles the signal cut short had written their objects: those go,
// with the depfiles beside them, before velm ends; the other objects stay.
TEST_P(EndingSignalTest, TheObjectsOfTheEndedCompilesGo) {
  for (const char* depfile : {"MAIN.d", "UTIL.d", "MORE.d"}) {
    WriteProjectFile(depfile, "", At("09:58"));
  }
  const RunResult result = MakeUntilTheSignal({}, {});

  ASSERT_EQ(Ending(result), "signal " + std::to_string(GetParam().signal));
  std::vector<std::string> cut_short;
  if (GetParam().stage != Stage::kLink) cut_short.push_back("MAIN");
  if (GetParam().stage == Stage::kParallelCompile) cut_short.push_back("UTIL");
  for (const char* module : {"MAIN", "UTIL", "MORE"}) {
    const bool gone = std::find(cut_short.begin(), cut_short.end(), module) != cut_short.end();
    EXPECT_EQ(EntryExists(InProject(std::string(module) + ".OBJ")), !gone) << module;
    EXPECT_EQ(EntryExists(InProject(std::string(module) + ".d")), !gone) << module;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndingSignalTest,
    ::testing::Values(
        EndingCase{"TermDuringASequentialCompile", Stage::kSequentialCompile, "TERM", SIGTERM},
        EndingCase{"TermWhileCompilesRunBesideEachOther", Stage::kParallelCompile, "TERM", SIGTERM},
        EndingCase{"TermDuringTheLink", Stage::kLink, "TERM", SIGTERM},
        EndingCase{"HangUpDuringASequentialCompile", Stage::kSequentialCompile, "HUP", SIGHUP},
        EndingCase{"HangUpWhileCompilesRunBesideEachOther", Stage::kParallelCompile, "HUP", SIGHUP},
        EndingCase{"HangUpDuringTheLink", Stage::kLink, "HUP", SIGHUP}),
    test_support::CaseName());

// While velm waits, compiles that write more than a pipe holds once the
// signal reached them must not block: velm reads what they write and drops
// it. Each tool leads its group (exec), so that even a wait for the leaders
// alone would block.
using EndingSignalOutputTest = ProjectTest;

TEST_F(EndingSignalOutputTest, WhatCompilesWriteMeanwhileIsReadAndDropped) {
  const std::string late = root_.Path("late.log");
  tools_.InstallCompiler(
      "CompilerName", {.logs_runs = true,
                       .sleeps = "30",
                       .signals_velm = "TERM",
                       .waits_for_sleepers = 2,
                       .traps = "head -c 300000 /dev/zero; echo late >> \"" + late + "\"; exit 1"});
  ProjectScript script = kThreeModules;
  script.compiler_line = "exec " + kCompilerLine;
  WriteStandardProject(script);
  WriteProjectFile("MORE.BAS", "", At("09:50"));
  WriteProjectFile("MORE.OBJ", "", At("09:58"));

  const RunResult result = Make({"main", "/F/J2"}, {.logging_interpreter = false});

  EXPECT_EQ(Ending(result), "signal " + std::to_string(SIGTERM));
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(ReadLines(late), (std::vector<std::string>{"late", "late"}));
}

struct InterruptCase {
  const char* name;
  std::string jobs_option;
  std::string compiler_line;
  ToolBehaviour compiler;
  // The modules whose blocks are shown.
  std::vector<std::string> shown;
  // A Ctrl-C that reached velm ends it by SIGINT once the run is over; one
  // that ended a compile alone is a failure like another.
  std::string ending;
};

class InterruptTest : public ProjectTest, public ::testing::WithParamInterface<InterruptCase> {};

const std::string kEndedBySigint = "signal " + std::to_string(SIGINT);

TEST_P(InterruptTest, RunningCompilesEndAndShowThenCtrlCStopsTheRun) {
  const InterruptCase& c = GetParam();
  tools_.InstallCompiler("CompilerName", c.compiler);
  ProjectScript script = kThreeModules;
  script.compiler_line = c.compiler_line;
  WriteStandardProject(script);
  WriteProjectFile("MORE.BAS", "", At("09:50"));
  WriteProjectFile("MORE.OBJ", "", At("09:58"));

  const RunResult result = Make({"main", "/F" + c.jobs_option}, {.logging_interpreter = false});

  std::string shown;
  for (const std::string& module : c.shown) {
    shown += CompileBlock({.command = CompileCommand(c.compiler_line, module)});
  }
  EXPECT_EQ(result.output, shown + FatalStopLine("CTRL-C pressed"));
  EXPECT_EQ(Ending(result), c.ending);
  const std::vector<ToolRun> runs = tools_.Runs();
  EXPECT_EQ(runs.size(), c.shown.size()) << "a compile started after the Ctrl-C";
  EXPECT_EQ(SurvivorsOfGroups(GroupsOfRunsCutShort(runs)), std::vector<int>{})
      << "still running after velm ended";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterruptTest,
    ::testing::Values(
        // As the terminal sends Ctrl-C: to velm's group, which holds no
        // compile; velm passes it on.
        InterruptCase{"CtrlCToVelmsGroupWhileCompilesRun",
                      "/J2",
                      kCompilerLine,
                      {.logs_runs = true,
                       .sleeps = "30",
                       .signals_velm = "INT",
                       .signals_velm_group = true,
                       .waits_for_sleepers = 2},
                      {"MAIN", "UTIL"},
                      kEndedBySigint},
        // MAIN's compile ends by Ctrl-C itself: velm passes it to UTIL's.
        InterruptCase{"CompileEndedByCtrlCWhileAnotherRuns",
                      "/J2",
                      kCompilerLine,
                      {.logs_runs = true, .sleeps = "30", .interrupting_argument = "MAIN.BAS,"},
                      {"MAIN", "UTIL"},
                      "exit 1"},
        InterruptCase{"CtrlCToVelmAloneDuringASequentialCompile",
                      "",
                      kCompilerLine,
                      {.logs_runs = true, .sleeps = "30", .signals_velm = "INT"},
                      {"MAIN"},
                      kEndedBySigint},
        // The compiles trap the Ctrl-C velm passes on and exit with 1 (each
        // tool leads its group, so its own status is the compile's): they
        // failed by the Ctrl-C.
        InterruptCase{"CompilesThatTrapTheCtrlCAndFail",
                      "/J2",
                      "exec " + kCompilerLine,
                      {.logs_runs = true,
                       .sleeps = "30",
                       .signals_velm = "INT",
                       .signals_velm_group = true,
                       .waits_for_sleepers = 2,
                       .traps = "exit 1"},
                      {"MAIN", "UTIL"},
                      kEndedBySigint}),
    test_support::CaseName());

// Ctrl-C reaches velm while the linker runs: velm passes it on, the linker
// ends by it, VELM.RSP goes, and velm says so and ends by SIGINT.
using LinkInterruptTest = ProjectTest;

TEST_F(LinkInterruptTest, CtrlCToVelmDuringTheLinkEndsItBySigint) {
  tools_.InstallLinker("LinkerName", {.logs_runs = true, .sleeps = "30", .signals_velm = "INT"},
                       "MAIN.EXE");
  WriteStandardProject();
  ASSERT_EQ(std::remove(InProject("MAIN.EXE").c_str()), 0);

  const RunResult result = Make({"main"}, {.logging_interpreter = false});

  EXPECT_EQ(result.output, LinkBlock() + FatalStopLine("CTRL-C pressed"));
  EXPECT_EQ(Ending(result), kEndedBySigint);
  EXPECT_FALSE(EntryExists(InProject("VELM.RSP")));
  EXPECT_EQ(SurvivorsOfGroups(GroupsOfRunsCutShort(tools_.Runs())), std::vector<int>{});
}

}  // namespace
}  // namespace velm::e2e
