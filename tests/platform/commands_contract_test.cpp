// Commands on real processes, as every system runs them: the outcome of a
// command run through the interpreter COMSPEC names, and the files a failed
// command takes with it.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/next_finished.h"
#include "platform/commands_contract.h"

namespace velm::platform_test {

using Kind = CommandOutcome::Kind;

TEST_P(RunCommandTest, DeliversTheOutcome) {
  const CommandCase& c = GetParam();
  const CurrentFolder here;
  for (const auto& [name, bytes] : c.files) WriteFile(here.folder().Path(name), bytes);
  const ScopedEnvironment comspec("COMSPEC", c.comspec ? c.comspec->c_str() : nullptr);
  SystemParts platform;

  const CommandOutcome outcome = platform.commands.RunCommand(c.command, {});

  EXPECT_EQ(outcome.kind, c.kind);
  if (c.kind != Kind::kCouldNotStart) {
    EXPECT_EQ(outcome.code, c.code);
  }
  EXPECT_EQ(platform.commands.InterpreterName(),
            c.interpreter.empty() ? SystemInterpreter() : c.interpreter);
  EXPECT_TRUE(InterruptActionRestored()) << "Ctrl-C's action while the command ran stayed";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RunCommandTest,
    testing::Values(
        CommandCase{"ExitStatus", "exit 3", std::nullopt, Kind::kExited, 3},
        CommandCase{"ComspecRunsTheCommand", "exit 4", SystemInterpreter(), Kind::kExited, 4},
        CommandCase{"EmptyComspecMeansTheSystemsInterpreter", "exit 6", "", Kind::kExited, 6},
        CommandCase{"MissingInterpreter", "exit 0", MissingInterpreter(), Kind::kCouldNotStart, 0,
                    MissingInterpreter()},
        CommandCase{"ComspecIsNotSearchedOnPath", "exit 0", InterpreterByBareName(),
                    Kind::kCouldNotStart, 0, InterpreterByBareName()}),
    test_support::CaseName());

TEST(StartedCommands, WaitingEndsWhenTheTimeIsUpOrACommandFinished) {
  Folder folder;
  const std::string go = folder.Path("go");
  SystemParts platform;
  const CommandId id = platform.commands.StartCommand(WaitForFile(go), {});

  EXPECT_EQ(platform.commands.WaitForCommand(0), std::nullopt);
  EXPECT_EQ(platform.commands.WaitForCommand(20), std::nullopt);
  WriteFile(go, "");
  const std::optional<FinishedCommand> finished = platform.commands.WaitForCommand(60000);

  ASSERT_TRUE(finished.has_value());
  EXPECT_EQ(finished->id, id);
  EXPECT_TRUE(finished->outcome.Succeeded());
}

// A run cut short by something unexpected (an exception out of a part)
// ends as a fatal stop ends it: the commands it started are ended and
// waited for, the response file goes, a line says why, and the status is 1.
TEST(UnexpectedEnd, EndsTheCommandsRemovesTheResponseFileAndSaysWhy) {
  const CurrentFolder here;

  const UnexpectedEnding ended = EndUnexpectedlyWhileACommandRuns();

  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(ended.said, " Out of memory.\r\n");
  EXPECT_FALSE(EntryExists(here.folder().Path("VELM.RSP")));
  EXPECT_FALSE(ended.command_outlived_it) << "the command's process outlived velm";
}

// The files a command writes, handed with it: a failed one that changed its
// object takes the object and its depfile with it; one that touched nothing,
// or succeeded, leaves them.
TEST_P(PartialOutputTest, GoesOnlyWhenAFailedCommandChangedTheObject) {
  const auto& [way, c] = GetParam();
  const CurrentFolder here;
  const std::string object = here.folder().Path("util.obj");
  const std::string depfile = here.folder().Path("util.d");
  WriteFile(object, "whole object");
  WriteFile(depfile, "util.obj: util.c\n");
  // 2020-01-02 03:04:05.
  SetModificationTime(object, {1577934245});
  SystemParts platform;

  if (way == Way::kRun) {
    platform.commands.RunCommand(c.command, {object, depfile});
  } else {
    platform.commands.StartCommand(c.command, {object, depfile});
    test_support::NextFinished(platform.commands);
  }

  EXPECT_EQ(!EntryExists(object) && !EntryExists(depfile), c.gone);
  EXPECT_EQ(EntryExists(object) && EntryExists(depfile), !c.gone);
}

std::string WayAndLabel(const testing::TestParamInfo<std::tuple<Way, PartialCase>>& info) {
  return std::string(std::get<0>(info.param) == Way::kRun ? "Run" : "Start") +
         std::get<1>(info.param).label;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PartialOutputTest,
    testing::Combine(testing::Values(Way::kRun, Way::kStart),
                     testing::Values(PartialCase{"FailsAfterWriting",
                                                 WriteThenExit("util.obj", "half", 1), true},
                                     PartialCase{"FailsWithoutTouchingIt", "exit 1", false},
                                     PartialCase{"SucceedsAfterWriting",
                                                 WriteThenExit("util.obj", "whole", 0), false})),
    WayAndLabel);

}  // namespace velm::platform_test
