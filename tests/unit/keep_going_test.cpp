// /K: a compile that fails stops no other. One compile after another and
// beside each other alike, velm compiles every other module that needs it
// and stops after the last compile with the message of the first module in
// script order that failed; nothing is linked. Escape and Ctrl-C stop the
// run as without /K.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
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
using Kind = CommandOutcome::Kind;

const std::vector<std::string> kModules = {"A", "B", "C", "D"};
const CommandOutcome kExit1{Kind::kExited, 1};
const CommandOutcome kInterrupted{Kind::kInterrupted, 2};

std::string CompileCommand(int module) {
  return "BC " + kModules[module] + ".BAS, " + kModules[module] + ".OBJ ;";
}

std::string CompilerOutput(int module) { return kModules[module] + ".BAS(3): error\r\n"; }

std::string Blocks(const std::vector<int>& modules) {
  std::string blocks;
  for (const int module : modules) {
    blocks += CompileBlock({.command = CompileCommand(module), .output = CompilerOutput(module)});
  }
  return blocks;
}

std::vector<std::string> Compiles(const std::vector<int>& modules) {
  std::vector<std::string> commands;
  for (const int module : modules) commands.push_back(CompileCommand(module));
  return commands;
}

// Modules A to D, every one out of date, and no executable: a link is due
// once the compiles succeed. /K is given; jobs 1 runs one compile after
// another, with the compilers writing to velm's own output.
struct Project : FakeProject {
  Project(int jobs, const std::map<int, CommandOutcome>& outcomes)
      : FakeProject({.sources = kModules,
                     .linked = false,
                     .edited = {"A.BAS", "B.BAS", "C.BAS", "D.BAS"}}) {
    make.options.jobs = jobs;
    make.options.keep_going = true;
    FakeCommands& commands = make.run.commands;
    for (int module = 0; module < static_cast<int>(kModules.size()); ++module) {
      const auto found = outcomes.find(module);
      const CommandOutcome outcome = found == outcomes.end() ? CommandOutcome{} : found->second;
      if (jobs == 1) {
        commands.outcomes.push_back(outcome);
      } else {
        commands.started_scripts.push_back({CompilerOutput(module), outcome, 0});
      }
    }
    if (jobs == 1) {
      commands.on_command = [this](const std::string& command) {
        for (int module = 0; module < static_cast<int>(kModules.size()); ++module) {
          if (command == CompileCommand(module)) {
            make.run.console.WriteBytes(CompilerOutput(module));
          }
        }
      };
    }
  }

  // The module loop and the link stage: what they showed, the stop's line
  // included.
  std::string MakeAndShow() {
    const MaybeStop stop = CompileAndLink();
    return stop ? OutputWith(stop) : Output() + "(no stop)";
  }

  // The modules whose objects have a record of the command that built them.
  std::vector<int> Recorded() const {
    std::vector<int> recorded;
    for (int module = 0; module < static_cast<int>(kModules.size()); ++module) {
      std::size_t cursor = 0;
      const CompileRecord* record = make.log.FindCompile(kModules[module] + ".OBJ", cursor);
      if (record != nullptr && record->command_hash == CommandHash(CompileCommand(module))) {
        recorded.push_back(module);
      }
    }
    return recorded;
  }
};

struct FailureCase {
  const char* name;
  std::vector<int> failing;  // in script order
};

class KeepGoingTest : public ::testing::TestWithParam<FailureCase> {};

// Under /J in every order the compiles can finish in: the blocks that
// succeeded come in script order, then the failed ones, the first failed
// module's last, right above its stop.
TEST_P(KeepGoingTest, CompilesEveryOtherModuleThenStopsWithTheFirstFailure) {
  const std::vector<int>& failing = GetParam().failing;
  std::map<int, CommandOutcome> outcomes;
  for (const int module : failing) outcomes[module] = kExit1;
  std::vector<int> succeeding;
  for (int module = 0; module < 4; ++module) {
    if (outcomes.count(module) == 0) succeeding.push_back(module);
  }
  std::vector<int> held(failing.begin() + 1, failing.end());
  held.push_back(failing.front());
  std::vector<int> parallel_order = succeeding;
  parallel_order.insert(parallel_order.end(), held.begin(), held.end());
  const std::string stop = FatalStopLine("Compile error in " + kModules[failing.front()] + ".BAS");

  Project sequential(1, outcomes);
  EXPECT_EQ(sequential.MakeAndShow(), Blocks({0, 1, 2, 3}) + stop) << "each block as it runs";
  EXPECT_EQ(sequential.make.run.commands.Commands(), Compiles({0, 1, 2, 3})) << "nothing linked";
  EXPECT_EQ(sequential.Recorded(), succeeding);

  for (const int jobs : {2, 4}) {
    std::vector<int> order = {0, 1, 2, 3};
    do {
      SCOPED_TRACE(::testing::Message() << "jobs " << jobs << ", finishing order " << order[0]
                                        << order[1] << order[2] << order[3]);
      Project parallel(jobs, outcomes);
      parallel.make.run.commands.finish_order = order;

      EXPECT_EQ(parallel.MakeAndShow(), Blocks(parallel_order) + stop);
      EXPECT_EQ(parallel.make.run.commands.Commands(), Compiles({0, 1, 2, 3}));
      EXPECT_EQ(parallel.Recorded(), succeeding);
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepGoingTest,
                         ::testing::Values(FailureCase{"First", {0}}, FailureCase{"Last", {3}},
                                           FailureCase{"TwoApart", {1, 3}},
                                           FailureCase{"AllButOne", {0, 1, 3}}),
                         test_support::CaseName());

// A compile that could not even be started fails as any other: the rest
// are still tried.
TEST(KeepGoingTest, ACompileThatCannotStartStopsNoOther) {
  for (const int jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    Project project(jobs, {{1, {Kind::kCouldNotStart, 2}}});
    const std::string shown = project.MakeAndShow();
    const std::string stop = FatalStopLine("Compile error in B.BAS");
    EXPECT_NE(shown.find("Error:  Cannot run /bin/sh\r\n"), std::string::npos) << shown;
    ASSERT_GE(shown.size(), stop.size());
    EXPECT_EQ(shown.substr(shown.size() - stop.size()), stop);
    EXPECT_EQ(project.make.run.commands.Commands(), Compiles({0, 1, 2, 3}));
  }
}

struct StopCase {
  const char* name;
  int jobs;
  std::map<int, CommandOutcome> outcomes;
  // Keys in the order KeyPoll takes them; 0 is a look that finds none.
  std::vector<int> keys;
  std::vector<int> finish_order;
  std::vector<int> started;
  std::vector<int> shown;  // the blocks, in the order printed
  std::string message;
  // The module whose compile is running when Ctrl-C reaches velm itself
  // (kill -INT of velm): the compile may trap it and fail of its own.
  std::optional<int> interrupt_during = std::nullopt;
};

class KeepGoingStopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(KeepGoingStopTest, EscapeAndCtrlCStopTheRunAsWithoutK) {
  const StopCase& c = GetParam();
  Project project(c.jobs, c.outcomes);
  project.make.run.console.keys.assign(c.keys.begin(), c.keys.end());
  FakeCommands& commands = project.make.run.commands;
  commands.finish_order = c.finish_order;
  if (c.interrupt_during) {
    const std::function<void(const std::string&)> compile = commands.on_command;
    commands.on_command = [&commands, compile, c](const std::string& command) {
      if (command == CompileCommand(*c.interrupt_during)) commands.interrupt_received = true;
      if (compile) compile(command);
    };
  }

  EXPECT_EQ(project.MakeAndShow(), Blocks(c.shown) + FatalStopLine(c.message));
  EXPECT_EQ(project.make.run.commands.Commands(), Compiles(c.started));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeepGoingStopTest,
    ::testing::Values(
        StopCase{"CtrlCOneAfterAnother",
                 1,
                 {{1, kInterrupted}},
                 {},
                 {},
                 {0, 1},
                 {0, 1},
                 "CTRL-C pressed"},
        // A failure before the Ctrl-C is the first in script order.
        StopCase{"CtrlCAfterAFailure",
                 1,
                 {{0, kExit1}, {2, kInterrupted}},
                 {},
                 {},
                 {0, 1, 2},
                 {0, 1, 2},
                 "Compile error in A.BAS"},
        // The compile traps the Ctrl-C that reached velm and fails: the run
        // stops there all the same, as it does without /K.
        StopCase{"TrappedCtrlCOneAfterAnother",
                 1,
                 {{1, kExit1}},
                 {},
                 {},
                 {0, 1},
                 {0, 1},
                 "Compile error in B.BAS",
                 1},
        StopCase{"TrappedCtrlCBesideEachOther",
                 2,
                 {{1, kExit1}},
                 {},
                 {},
                 {0, 1},
                 {0, 1},
                 "CTRL-C pressed",
                 1},
        StopCase{"EscapeOneAfterAnother", 1, {}, {0, 27}, {}, {0, 1}, {0, 1}, "ESC pressed"},
        // A failure's stop wins over Escape.
        StopCase{"EscapeAfterAFailure",
                 1,
                 {{0, kExit1}},
                 {0, 0, 27},
                 {},
                 {0, 1, 2},
                 {0, 1, 2},
                 "Compile error in A.BAS"},
        // B ends by Ctrl-C while C runs: D never starts; A failed first.
        StopCase{"CtrlCBesideEachOther",
                 2,
                 {{0, kExit1}, {1, kInterrupted}},
                 {},
                 {0, 1, 2},
                 {0, 1, 2},
                 {1, 2, 0},
                 "Compile error in A.BAS"},
        // Escape once B's decision is taken: C and D never start.
        StopCase{"EscapeBesideEachOther",
                 2,
                 {{0, kExit1}},
                 {0, 27},
                 {},
                 {0, 1},
                 {1, 0},
                 "Compile error in A.BAS"}),
    test_support::CaseName());

// A dry run shows what a run would compile, and /K changes none of it.
TEST(KeepGoingTest, ADryRunShowsWhatItShowsWithoutK) {
  std::string shown[2];
  for (const bool keep_going : {false, true}) {
    Project project(4, {});
    project.make.options.dry_run = true;
    project.make.options.show_reasons = true;
    project.make.options.keep_going = keep_going;
    shown[keep_going] = project.MakeAndShow();
    EXPECT_TRUE(project.make.run.commands.runs.empty());
  }
  EXPECT_EQ(shown[1], shown[0]);
}

}  // namespace
}  // namespace velm
