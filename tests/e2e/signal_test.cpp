// Signals that reach velm while commands run, with the commands run through
// /bin/sh and sleeping in a process the tool started (so a signal to the
// shell alone would not reach it): nothing velm ran is still running a
// moment after velm has ended.

#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/project_fixture_support.h"

namespace velm::e2e {
namespace {

const ProjectScript kThreeModules = {.sources = {"MAIN.BAS", "UTIL", "MORE"}};

std::string CompileCommand(const std::string& module) {
  return "CompilerName /A " + module + ".BAS, " + module + ".OBJ ;";
}

std::string BlockHead(const std::string& module) {
  return " Compiling:  Press ESC to abort.\r\n\r\n" + CompileCommand(module) + "\r\n";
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

class EndingSignalTest : public ProjectTest, public ::testing::WithParamInterface<EndingCase> {};

// The tool that runs at the stage sends the signal to velm alone, once its
// share of commands has started, and sleeps on.
TEST_P(EndingSignalTest, EndsEveryCommandThenVelmWithoutAWordMore) {
  const EndingCase& c = GetParam();
  const int started = c.stage == Stage::kParallelCompile ? 2 : 1;
  const ToolBehaviour sends = {.logs_runs = true,
                               .sleeps = "30",
                               .signals_velm = c.signal_name,
                               .waits_for_sleepers = started};
  if (c.stage == Stage::kLink) {
    tools_.InstallLinker("LinkerName", sends, "MAIN.EXE");
  } else {
    tools_.InstallCompiler("CompilerName", sends);
  }
  WriteStandardProject(kThreeModules);
  WriteProjectFile("MORE.BAS", "", At("09:50"));
  WriteProjectFile("MORE.OBJ", "", At("09:58"));
  std::vector<std::string> arguments = {"main", "/F"};
  if (c.stage == Stage::kParallelCompile) arguments[1] = "/F/J2";
  if (c.stage == Stage::kLink) {
    arguments.pop_back();
    ASSERT_EQ(std::remove(InProject("MAIN.EXE").c_str()), 0);
  }

  const RunResult result = Make(arguments, {.logging_interpreter = false});

  EXPECT_EQ(Ending(result), "signal " + std::to_string(c.signal));
  const std::vector<ToolRun> runs = tools_.Runs();
  EXPECT_EQ(runs.size(), static_cast<std::size_t>(started));
  EXPECT_EQ(SurvivorsOfGroups(GroupsOfRunsCutShort(runs)), std::vector<int>{})
      << "still running after velm ended";
  const std::string shown = c.stage == Stage::kSequentialCompile ? BlockHead("MAIN")
                            : c.stage == Stage::kLink            ? kLinkHeader
                                                                 : "";
  EXPECT_EQ(result.output, shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndingSignalTest,
    ::testing::Values(EndingCase{"TermDuringASequentialCompile", Stage::kSequentialCompile,
                                 "TERM", SIGTERM},
                      EndingCase{"TermWhileCompilesRunBesideEachOther", Stage::kParallelCompile,
                                 "TERM", SIGTERM},
                      EndingCase{"TermDuringTheLink", Stage::kLink, "TERM", SIGTERM},
                      EndingCase{"HangUpDuringASequentialCompile", Stage::kSequentialCompile,
                                 "HUP", SIGHUP},
                      EndingCase{"HangUpWhileCompilesRunBesideEachOther",
                                 Stage::kParallelCompile, "HUP", SIGHUP},
                      EndingCase{"HangUpDuringTheLink", Stage::kLink, "HUP", SIGHUP}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

struct InterruptCase {
  const char* name;
  std::string jobs_option;
  ToolBehaviour compiler;
  // The modules whose blocks are shown.
  std::vector<std::string> shown;
};

class InterruptTest : public ProjectTest, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(InterruptTest, RunningCompilesEndAndShowThenCtrlCStopsTheRun) {
  const InterruptCase& c = GetParam();
  tools_.InstallCompiler("CompilerName", c.compiler);
  WriteStandardProject(kThreeModules);
  WriteProjectFile("MORE.BAS", "", At("09:50"));
  WriteProjectFile("MORE.OBJ", "", At("09:58"));

  const RunResult result = Make({"main", "/F" + c.jobs_option}, {.logging_interpreter = false});

  std::string shown;
  for (const std::string& module : c.shown) shown += BlockHead(module) + "\r\n";
  EXPECT_EQ(result.output, shown + FatalStopLine("CTRL-C pressed"));
  EXPECT_EQ(Ending(result), "exit 1");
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
                      {.logs_runs = true,
                       .sleeps = "30",
                       .signals_velm = "INT",
                       .signals_velm_group = true,
                       .waits_for_sleepers = 2},
                      {"MAIN", "UTIL"}},
        // MAIN's compile ends by Ctrl-C itself: velm passes it to UTIL's.
        InterruptCase{"CompileEndedByCtrlCWhileAnotherRuns",
                      "/J2",
                      {.logs_runs = true,
                       .sleeps = "30",
                       .interrupting_argument = "MAIN.BAS,"},
                      {"MAIN", "UTIL"}},
        InterruptCase{"CtrlCToVelmAloneDuringASequentialCompile",
                      "",
                      {.logs_runs = true, .sleeps = "30", .signals_velm = "INT"},
                      {"MAIN"}}),
    [](const ::testing::TestParamInfo<InterruptCase>& info) { return info.param.name; });

}  // namespace
}  // namespace velm::e2e
