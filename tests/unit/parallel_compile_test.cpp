// The compile stage with /J: compiles run beside each other, in every order
// in which they can finish, and the blocks still come out whole and in
// script order; a failure, Escape or Ctrl-C lets the running compiles
// finish and starts nothing further.

#include "make/parallel_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/blocks.h"
#include "common/labelled_cases.h"
#include "unit/project_harness.h"

namespace velm {
namespace {

using test_blocks::CompileBlock;
using test_blocks::FatalStopLine;
using test_blocks::LinkBlock;
using Kind = CommandOutcome::Kind;

const std::vector<std::string> kModules = {"A", "B", "C", "D"};
const char* const kLink = "LINK @VELM.RSP";

std::string CompileCommand(int module) {
  return "BC " + kModules[module] + ".BAS, " + kModules[module] + ".OBJ ;";
}

// What each module's compiler writes: a line, and a last line without its
// line end, which the empty line after the block ends.
std::string CompilerOutput(int module) {
  return kModules[module] + ".BAS(3): warning\r\n" + kModules[module] + " done";
}

std::string Block(int module, const std::string& output) {
  return CompileBlock({.command = CompileCommand(module), .output = output});
}

std::vector<std::string> Sources(const std::vector<bool>& out_of_date) {
  std::vector<std::string> sources;
  for (std::size_t i = 0; i < kModules.size(); ++i) {
    if (out_of_date[i]) sources.push_back(kModules[i] + ".BAS");
  }
  return sources;
}

// Modules A to D, each out of date unless a test says otherwise, and no
// executable, so a link is due after the compiles.
struct Project : FakeProject {
  explicit Project(int jobs, const std::vector<bool>& out_of_date = {true, true, true, true})
      : FakeProject({.sources = kModules, .linked = false, .edited = Sources(out_of_date)}) {
    make.options.jobs = jobs;
  }

  // Every module's compile writes its output and ends as given (exited 0
  // unless named).
  void ScriptCompiles(const std::vector<std::pair<int, CommandOutcome>>& outcomes = {}) {
    for (std::size_t i = 0; i < kModules.size(); ++i) {
      ScriptedCommand script{CompilerOutput(static_cast<int>(i)), {}, 0};
      for (const auto& [module, outcome] : outcomes) {
        if (module == static_cast<int>(i)) script.outcome = outcome;
      }
      commands.started_scripts.push_back(script);
    }
  }
};

std::vector<std::string> Compiles(const std::vector<int>& modules) {
  std::vector<std::string> commands;
  for (int module : modules) commands.push_back(CompileCommand(module));
  return commands;
}

// The run without /J, its compilers writing the same output: what /J must
// print byte for byte when every compile succeeds.
// Without /J the compilers write straight to velm's output.
void CompilersWriteTheirOutput(FakeRun& run) {
  run.commands.on_command = [&run](const std::string& command) {
    for (int module = 0; module < static_cast<int>(kModules.size()); ++module) {
      if (command == CompileCommand(module)) run.console.WriteBytes(CompilerOutput(module));
    }
  };
}

std::string SequentialOutput(const std::vector<bool>& out_of_date = {true, true, true, true}) {
  Project project(1, out_of_date);
  CompilersWriteTheirOutput(project.make.run);
  EXPECT_EQ(project.CompileAndLink(), std::nullopt);
  EXPECT_EQ(project.Started(), std::vector<std::string>{}) << "without /J nothing is captured";
  return project.make.Output();
}

TEST(ParallelCompileTest, EveryFinishingOrderPrintsTheSequentialBytes) {
  const std::string sequential = SequentialOutput();
  ASSERT_EQ(sequential, Block(0, CompilerOutput(0)) + Block(1, CompilerOutput(1)) +
                            Block(2, CompilerOutput(2)) + Block(3, CompilerOutput(3)) +
                            LinkBlock());
  for (const int jobs : {2, 3, 4, 8}) {
    std::vector<int> order = {0, 1, 2, 3};
    do {
      for (const bool slow_compiles : {false, true}) {
        SCOPED_TRACE(::testing::Message()
                     << "jobs " << jobs << ", finishing order " << order[0] << order[1] << order[2]
                     << order[3] << (slow_compiles ? ", slow" : ""));
        Project project(jobs);
        project.ScriptCompiles();
        // Waits that come up empty before a compile finishes.
        if (slow_compiles) {
          for (std::size_t i = 0; i < order.size(); ++i) {
            project.commands.started_scripts[i].empty_waits = static_cast<int>(i % 3);
          }
        }
        project.commands.finish_order = order;

        ASSERT_EQ(project.CompileAndLink(), std::nullopt);
        EXPECT_EQ(project.make.Output(), sequential);
        EXPECT_EQ(project.Started(), Compiles({0, 1, 2, 3}));
        EXPECT_EQ(project.commands.Commands().back(), kLink) << "the link comes last";
        EXPECT_EQ(project.MostRunning(), std::min(jobs, 4));
        for (const int timeout : project.commands.wait_timeouts) {
          EXPECT_TRUE(timeout >= 0 && timeout <= 100) << "a wait of " << timeout << " ms";
        }
      }
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

TEST(ParallelCompileTest, OnlyOutOfDateModulesAreCompiled) {
  const std::vector<bool> out_of_date = {false, true, false, true};
  Project project(2, out_of_date);
  project.commands.started_scripts = {{CompilerOutput(1), {}, 0}, {CompilerOutput(3), {}, 0}};
  project.commands.finish_order = {1, 0};

  ASSERT_EQ(project.CompileAndLink(), std::nullopt);
  EXPECT_EQ(project.make.Output(), SequentialOutput(out_of_date));
  EXPECT_EQ(project.Started(), Compiles({1, 3}));
}

// Each block shows its own module's reason, though the block is printed
// after later modules have been decided.
TEST(ParallelCompileTest, ReasonsAreThoseOfTheModuleDecided) {
  const std::vector<bool> out_of_date = {true, false, true, true};
  Project project(3, out_of_date);
  project.make.options.show_reasons = true;
  project.make.run.files.files.erase("D.OBJ");
  project.commands.started_scripts = {
      {CompilerOutput(0), {}, 0}, {CompilerOutput(2), {}, 0}, {CompilerOutput(3), {}, 0}};
  project.commands.finish_order = {2, 1, 0};

  ASSERT_EQ(project.CompileAndLink(), std::nullopt);
  const std::string& shown = project.make.Output();
  EXPECT_NE(shown.find("Reason:  A.BAS is newer than A.OBJ."), std::string::npos) << shown;
  EXPECT_NE(shown.find("Reason:  D.OBJ does not exist."), std::string::npos) << shown;

  Project sequential(1, out_of_date);
  sequential.make.options.show_reasons = true;
  sequential.make.run.files.files.erase("D.OBJ");
  CompilersWriteTheirOutput(sequential.make.run);
  ASSERT_EQ(sequential.CompileAndLink(), std::nullopt);
  EXPECT_EQ(shown, sequential.make.Output());
}

TEST(ParallelCompileTest, NothingOutOfDateRunsOnlyTheLink) {
  const std::vector<bool> up_to_date = {false, false, false, false};
  Project project(4, up_to_date);

  ASSERT_EQ(project.CompileAndLink(), std::nullopt);
  EXPECT_EQ(project.make.Output(), SequentialOutput(up_to_date));
  EXPECT_EQ(project.commands.Commands(), std::vector<std::string>{kLink});
  // The module loop looked every object up as it decided its module, in
  // script order, though it compiled nothing; the link stage took them from
  // the loop.
  EXPECT_EQ(project.LookupsEndingIn(".OBJ"),
            (std::vector<std::string>{"A.OBJ", "B.OBJ", "C.OBJ", "D.OBJ"}));
}

TEST(ParallelCompileTest, WithoutJobsOrInADryRunNothingRunsBesideEachOther) {
  for (const auto& [jobs, dry_run] : {std::pair{1, false}, std::pair{4, true}}) {
    Project project(jobs);
    project.make.options.dry_run = dry_run;
    project.CompileAndLink();
    EXPECT_EQ(project.Started(), std::vector<std::string>{})
        << jobs << " jobs, dry run " << dry_run;
  }
}

struct StopCase {
  const char* name;
  int jobs;
  std::vector<std::pair<int, CommandOutcome>> outcomes;
  std::vector<int> finish_order;
  // Empty waits before each module's compile finishes.
  std::vector<int> empty_waits;
  // The modules whose compiles have ended by the time velm next looks.
  std::vector<int> ended_at_once;
  // Keys in the order KeyPoll takes them; 0 is a look that finds none.
  std::vector<int> keys;
  // The modules started, in script order.
  std::vector<int> started;
  std::string message;
  int interrupts_passed;
  // The order their blocks are shown in, when it is not script order: the
  // first failed module's block comes last, right above the stop.
  std::vector<int> shown = {};
};

// Cases print as their label when a test fails.
using test_support::PrintTo;

class ParallelStopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(ParallelStopTest, RunningCompilesFinishAndShowThenTheRunStops) {
  const StopCase& c = GetParam();
  Project project(c.jobs);
  project.ScriptCompiles(c.outcomes);
  for (std::size_t i = 0; i < c.empty_waits.size(); ++i) {
    project.commands.started_scripts[i].empty_waits = c.empty_waits[i];
  }
  for (const int module : c.ended_at_once) {
    project.commands.started_scripts[module].ends_at_once = true;
  }
  project.commands.finish_order = c.finish_order;
  project.make.run.console.keys.assign(c.keys.begin(), c.keys.end());

  const MaybeStop stop = project.CompileAndLink();

  ASSERT_TRUE(stop.has_value());

  std::string shown;
  for (const int module : c.shown.empty() ? c.started : c.shown) {
    std::string output = CompilerOutput(module);
    for (const auto& [failed, outcome] : c.outcomes) {
      if (failed != module) continue;
      if (outcome.kind == Kind::kCouldNotStart) output += "Error:  Cannot run /bin/sh\r\n";
      if (outcome.kind == Kind::kTooLong) output += "Error:  Command too long\r\n";
      if (outcome.kind == Kind::kWantsTerminal) {
        output += "Error:  " + std::string(1, static_cast<char>('A' + module)) +
                  ".BAS wants the terminal: run it without /J\r\n";
      }
    }
    shown += Block(module, output);
  }
  EXPECT_EQ(project.OutputWith(stop), shown + FatalStopLine(c.message));
  EXPECT_EQ(project.commands.Commands(), Compiles(c.started)) << "nothing else started or linked";
  EXPECT_EQ(project.commands.interrupts_passed, c.interrupts_passed);
  EXPECT_TRUE(project.make.run.files.deletions.empty());
}

const CommandOutcome kExit1{Kind::kExited, 1};
const CommandOutcome kInterrupted{Kind::kInterrupted, 2};

INSTANTIATE_TEST_SUITE_P(
    Cases, ParallelStopTest,
    ::testing::Values(
        // A fails while B runs: B is shown, then A, C and D never start.
        StopCase{"EarlyFailure",
                 2,
                 {{0, kExit1}},
                 {0, 1},
                 {},
                 {},
                 {},
                 {0, 1},
                 "Compile error in A.BAS",
                 0,
                 {1, 0}},
        StopCase{"LateFailure",
                 2,
                 {{3, kExit1}},
                 {0, 1, 2, 3},
                 {},
                 {},
                 {},
                 {0, 1, 2, 3},
                 "Compile error in D.BAS",
                 0},
        // A compile the terminal stopped was ended: it failed, and its block
        // says why, last, right above the stop.
        StopCase{"CompileThatWantsTheTerminal",
                 2,
                 {{0, {Kind::kWantsTerminal, 15}}},
                 {0, 1},
                 {},
                 {},
                 {},
                 {0, 1},
                 "Compile error in A.BAS",
                 0,
                 {1, 0}},
        // B fails first; A, still running, is waited for and shown before it.
        StopCase{"FailureBeforeAnEarlierCompileEnds",
                 2,
                 {{1, kExit1}},
                 {1, 0},
                 {},
                 {},
                 {},
                 {0, 1},
                 "Compile error in B.BAS",
                 0},
        // C fails first, then B: the message names B, first in script order,
        // and B's block comes last.
        StopCase{"TwoFailuresNameTheFirstInScriptOrder",
                 3,
                 {{1, kExit1}, {2, kExit1}},
                 {2, 1, 0},
                 {},
                 {},
                 {},
                 {0, 1, 2},
                 "Compile error in B.BAS",
                 0,
                 {0, 2, 1}},
        // A compile that could not start, was too long or failed at once is
        // seen before the next start, though slots are free.
        StopCase{"CompileThatCannotStart",
                 4,
                 {{1, {Kind::kCouldNotStart, 2}}},
                 {},
                 {},
                 {},
                 {},
                 {0, 1},
                 "Compile error in B.BAS",
                 0},
        StopCase{"CompileTooLong",
                 4,
                 {{1, {Kind::kTooLong, 7}}},
                 {},
                 {},
                 {},
                 {},
                 {0, 1},
                 "Compile error in B.BAS",
                 0},
        StopCase{"NoCompileCanStart",
                 2,
                 {{0, {Kind::kCouldNotStart, 2}}, {1, {Kind::kCouldNotStart, 2}}},
                 {},
                 {},
                 {},
                 {},
                 {0},
                 "Compile error in A.BAS",
                 0},
        StopCase{"FailureAtOnce",
                 4,
                 {{1, kExit1}},
                 {},
                 {},
                 {1},
                 {},
                 {0, 1},
                 "Compile error in B.BAS",
                 0},
        // A compile ended by Ctrl-C: velm passes it to the others, once.
        StopCase{"CompileEndedByCtrlC",
                 3,
                 {{0, kInterrupted}, {1, kInterrupted}, {2, kInterrupted}},
                 {1, 0, 2},
                 {},
                 {},
                 {},
                 {0, 1, 2},
                 "CTRL-C pressed",
                 1},
        // A ended before C's Ctrl-C: its failure is its own and stops the run.
        StopCase{"FailureBeforeACtrlC",
                 3,
                 {{0, kExit1}, {2, kInterrupted}},
                 {0, 2, 1},
                 {},
                 {},
                 {},
                 {0, 1, 2},
                 "Compile error in A.BAS",
                 1,
                 {1, 2, 0}},
        // A ends after velm has passed C's Ctrl-C to it: it failed by it.
        StopCase{"FailureAfterACtrlC",
                 3,
                 {{0, kExit1}, {2, kInterrupted}},
                 {2, 0, 1},
                 {},
                 {},
                 {},
                 {0, 1, 2},
                 "CTRL-C pressed",
                 1},
        // Escape found after B's decision.
        StopCase{"EscapeAfterADecision", 2, {}, {}, {}, {}, {0, 27}, {0, 1}, "ESC pressed", 0},
        // Escape found while velm waits for a slot for C.
        StopCase{
            "EscapeWhileCompilesRun", 2, {}, {}, {1}, {}, {0, 0, 27}, {0, 1}, "ESC pressed", 0},
        StopCase{"FailureWinsOverEscape",
                 2,
                 {{0, kExit1}},
                 {},
                 {1},
                 {},
                 {0, 0, 27},
                 {0, 1},
                 "Compile error in A.BAS",
                 0,
                 {1, 0}}),
    test_support::CaseName());

TEST(ParallelCompileTest, EscapeWithNothingToCompileStopsAfterTheModuleCheck) {
  Project project(4, {false, false, false, false});
  project.make.run.console.keys = {0, 27};

  const MaybeStop stop = project.CompileAndLink();

  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(project.OutputWith(stop), FatalStopLine("ESC pressed"));
  EXPECT_TRUE(project.commands.runs.empty());
}

// The platform has passed the Ctrl-C to the running compiles; velm starts
// nothing more and names the Ctrl-C, also when a compile that ends after it
// reports a failure of its own (it trapped the Ctrl-C and gave up).
TEST(ParallelCompileTest, CtrlCReachingVelmStartsNothingFurther) {
  for (const CommandOutcome& after_ctrl_c :
       {kInterrupted, kExit1, CommandOutcome{Kind::kSignaled, 11}}) {
    SCOPED_TRACE(static_cast<int>(after_ctrl_c.kind));
    Project project(3);
    project.ScriptCompiles({{0, after_ctrl_c}, {1, {}}, {2, kInterrupted}});
    FakeCommands& commands = project.commands;
    commands.on_command = [&commands](const std::string& command) {
      if (command == CompileCommand(2)) commands.interrupt_received = true;
    };

    const MaybeStop stop = project.CompileAndLink();

    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(project.OutputWith(stop), Block(0, CompilerOutput(0)) + Block(1, CompilerOutput(1)) +
                                            Block(2, CompilerOutput(2)) +
                                            FatalStopLine("CTRL-C pressed"));
    EXPECT_EQ(commands.Commands(), Compiles({0, 1, 2}));
    EXPECT_EQ(commands.interrupts_passed, 0) << "the platform passed it on already";
  }
}

// Two entries of one module: the second compile of its object waits for
// the first, and is decided once it has finished, as one after another.
TEST(ParallelCompileTest, ACompileOfAnObjectWaitsForTheOneRunning) {
  FakeProject project({.sources = {"A", "B", "A.BAS /D"}, .edited = {"A.BAS", "B.BAS"}});
  FakeMake& make = project.make;
  make.options.jobs = 3;
  make.options.force_all = true;
  OrStop<Script> script = make.Read();
  ASSERT_FALSE(script.stopped());

  ASSERT_EQ(make.Compile(*script), std::nullopt);

  const std::vector<CommandRun>& runs = make.run.commands.runs;
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[2].command, "BC A.BAS, A.OBJ /D;");
  // B still runs beside it; the first compile of A does not.
  EXPECT_EQ(runs[2].running_at_start, 2);
}

// A refused start of an object's compile is one still to run: the next
// compile of that object waits until it has been started again and has
// finished.
TEST(ParallelCompileTest, ACompileOfAnObjectWaitsForTheOneRefused) {
  FakeMake make;
  make.SetScript(MakeScript({.sources = {"B", "A", "A.BAS /D"}}));
  make.run.files.AddFile("A.BAS", "", At(10, 5));
  make.run.files.AddFile("B.BAS", "", At(10, 5));
  make.options.jobs = 3;
  make.options.force_all = true;
  const CommandOutcome refused{Kind::kNoResources, 24, "Too many open files"};
  make.run.commands.started_scripts = {{"", {}, 2}, {"", refused, 0, true}, {"", {}, 2}};
  OrStop<Script> script = make.Read();
  ASSERT_FALSE(script.stopped());

  ASSERT_EQ(make.Compile(*script), std::nullopt);

  const std::vector<CommandRun>& runs = make.run.commands.runs;
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[2].command, "BC A.BAS, A.OBJ ;");
  EXPECT_EQ(runs[3].command, "BC A.BAS, A.OBJ /D;");
  EXPECT_EQ(runs[3].running_at_start, 1) << "the first compile of A.OBJ still ran";
}

// A start the system refused for want of a resource (descriptors,
// processes) is tried again once a running compile has ended; the run
// stops, naming the reason, only when nothing runs that could free it.
TEST(ParallelCompileTest, ARefusedStartIsTriedAgainOnceACompileHasEnded) {
  Project project(2);
  const CommandOutcome refused{Kind::kNoResources, 24, "Too many open files"};
  project.commands.started_scripts = {
      {CompilerOutput(0), {}, 1}, {"", refused, 0, true},     {CompilerOutput(1), {}, 0},
      {CompilerOutput(2), {}, 0}, {CompilerOutput(3), {}, 0},
  };

  ASSERT_EQ(project.CompileAndLink(), std::nullopt) << project.make.Output();

  EXPECT_EQ(project.make.Output(), SequentialOutput({true, true, true, true}));
  EXPECT_EQ(project.Started(),
            (std::vector<std::string>{CompileCommand(0), CompileCommand(1), CompileCommand(1),
                                      CompileCommand(2), CompileCommand(3)}));
}

TEST(ParallelCompileTest, ARefusedStartWithNothingRunningStopsTheRun) {
  Project project(2);
  const CommandOutcome refused{Kind::kNoResources, 24, "Too many open files"};
  project.commands.started_scripts = {{"", refused, 0, true}};

  const MaybeStop stop = project.CompileAndLink();

  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(project.OutputWith(stop), FatalStopLine("Cannot run /bin/sh: Too many open files"));
  EXPECT_EQ(project.Started(), std::vector<std::string>{CompileCommand(0)});
}

// On a screen, while velm waits for the block that comes next, a line
// stands where it will begin: the modules done of those the script has, and
// the sources of the compiles running; it is gone before the block is
// printed.
TEST(ParallelCompileTest, ProgressLineStandsWhileVelmWaits) {
  Project project(2);
  project.make.run.console.plain_mode = false;
  project.commands.started_scripts = {
      {CompilerOutput(0), {}, 2},
      {CompilerOutput(1), {}, 0},
      {CompilerOutput(2), {}, 0},
      {CompilerOutput(3), {}, 0},
  };
  // Each look at the clock is a while after the last.
  for (Ticks tick = 0; tick < 200; tick += 3) project.make.run.clock.tick_sequence.push_back(tick);
  project.commands.finish_order = {1, 0};

  ASSERT_EQ(project.CompileAndLink(), std::nullopt);

  const std::vector<std::string>& lines = project.make.run.console.progress_lines;
  ASSERT_FALSE(lines.empty());
  // The script's four modules from the first line on, though C is decided
  // only as it waits for a slot.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "[0/4] 2 running: A.BAS B.BAS", "[1/4] 2 running: A.BAS C.BAS",
                       "[2/4] 2 running: C.BAS D.BAS", "[3/4] 1 running: D.BAS"}));
  EXPECT_FALSE(project.make.run.console.progress_shown) << "the last one was not erased";
  // Nothing of it in what standard output got beside the escape sequences.
  EXPECT_EQ(project.make.Output().find("running"), std::string::npos);
}

// A module found up to date is done as soon as it is decided.
TEST(ParallelCompileTest, ProgressLineCountsTheModulesFoundUpToDate) {
  Project project(2, {false, true, true, true});
  project.make.run.console.plain_mode = false;
  project.commands.started_scripts = {
      {CompilerOutput(1), {}, 2}, {CompilerOutput(2), {}, 0}, {CompilerOutput(3), {}, 0}};
  for (Ticks tick = 0; tick < 200; tick += 3) project.make.run.clock.tick_sequence.push_back(tick);
  project.commands.finish_order = {1, 0};

  ASSERT_EQ(project.CompileAndLink(), std::nullopt);

  EXPECT_EQ(project.make.run.console.progress_lines,
            (std::vector<std::string>{"[1/4] 2 running: B.BAS C.BAS",
                                      "[2/4] 2 running: B.BAS D.BAS", "[3/4] 1 running: D.BAS"}));
}

TEST(ParallelCompileTest, ProgressLineSaysStoppingOnceEscapeStopsNewStarts) {
  Project project(2);
  project.make.run.console.plain_mode = false;
  project.ScriptCompiles();
  project.commands.started_scripts[0].empty_waits = 3;
  project.commands.started_scripts[1].empty_waits = 3;
  for (Ticks tick = 0; tick < 200; tick += 3) project.make.run.clock.tick_sequence.push_back(tick);
  project.make.run.console.keys = {0, 0, 27};

  const MaybeStop stop = project.CompileAndLink();

  ASSERT_TRUE(stop.has_value());
  const std::vector<std::string>& lines = project.make.run.console.progress_lines;
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "stopping: waiting for 2 running compiles: A.BAS B.BAS"),
            lines.end())
      << (lines.empty() ? "none" : lines.back());
}

}  // namespace
}  // namespace velm
