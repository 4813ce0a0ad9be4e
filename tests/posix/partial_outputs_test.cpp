// The files a command writes, handed with it: when it does not succeed and
// its object is no longer as it was at its start, the object and the
// depfile beside it go, on every way a command can fail, the signal that
// ends velm with its commands included; an object it did not touch stays.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "common/labelled_cases.h"
#include "common/next_finished.h"
#include "platform/commands_contract.h"
#include "platform/system_parts.h"
#include "posix/posix_test_support.h"

namespace velm {
namespace {

// A module's object and depfile in a folder of their own, both there from
// an earlier build.
struct Module {
  Module() {
    WriteFile(object, "whole object");
    WriteFile(depfile, "util.o: util.c\n");
    SetModificationTime(object, 1700000000);
  }

  CommandOutputs Outputs() const { return {object, depfile}; }
  bool Kept() const { return EntryExists(object) && EntryExists(depfile); }
  bool Gone() const { return !EntryExists(object) && !EntryExists(depfile); }

  TempDir dir;
  const std::string object = dir.Path("util.o");
  const std::string depfile = dir.Path("util.d");
};

enum class Way { kRun, kStart };

}  // namespace

// What only a POSIX command does: ends by a signal after writing, removes
// the object itself.
namespace platform_test {
namespace {

INSTANTIATE_TEST_SUITE_P(
    PosixCases, PartialOutputTest,
    testing::Combine(testing::Values(Way::kRun, Way::kStart),
                     testing::Values(PartialCase{"EndedBySignalAfterWriting",
                                                 "printf half > util.obj; kill -TERM $$", true},
                                     PartialCase{"InterruptedAfterWriting",
                                                 "printf half > util.obj; kill -INT $$", true},
                                     PartialCase{"RemovesItAndFails", "rm util.obj; exit 1",
                                                 true})),
    WayAndLabel);

}  // namespace
}  // namespace platform_test

namespace {

// A compile of an object that was not there: what it left goes.
TEST(PartialOutput, ANewObjectGoesWhenTheCompileFails) {
  Module module;
  ASSERT_EQ(unlink(module.object.c_str()), 0);
  SystemParts platform;

  platform.commands.RunCommand("printf half > '" + module.object + "'; exit 2", module.Outputs());

  EXPECT_TRUE(module.Gone());
}

// Waits until the file is there; false when it does not come.
bool AwaitFile(const std::string& path) {
  for (int i = 0; i < 3000 && !EntryExists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return EntryExists(path);
}

struct EndingCase {
  const char* label;
  int signal;
  Way way;
};

class PartialOutputEndingTest : public testing::TestWithParam<EndingCase> {};

// A termination ends velm's commands and velm: the commands' partial
// objects go first, and an object a compile did not touch stays. So does
// the end of a run that something unexpected cut short.
TEST_P(PartialOutputEndingTest, TheEndOfVelmTakesThePartialObjectsWithIt) {
  const EndingCase& c = GetParam();
  Module writing;
  Module untouched;
  const std::string started = writing.dir.Path("started");

  const pid_t child = fork();
  if (child == 0) {
    if (c.signal != 0) signal(c.signal, SIG_DFL);  // as a run started from a shell has it
    SystemParts platform;
    const std::string command =
        "printf half > '" + writing.object + "'; : > '" + started + "'; sleep 30";
    if (c.way == Way::kRun) {
      platform.commands.RunCommand(command, writing.Outputs());
      _exit(3);
    }
    platform.commands.StartCommand(command, writing.Outputs());
    platform.commands.StartCommand("sleep 30", untouched.Outputs());
    if (c.signal == 0) {
      while (!EntryExists(started)) platform.commands.WaitForCommand(10);
      platform.commands.EndAll();
      _exit(0);
    }
    for (;;) platform.commands.WaitForCommand(100);
  }
  ASSERT_TRUE(AwaitFile(started));
  if (c.signal != 0) kill(child, c.signal);
  int status = 0;
  waitpid(child, &status, 0);

  if (c.signal != 0) {
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signal);
  } else {
    ASSERT_TRUE(WIFEXITED(status));
  }
  EXPECT_TRUE(writing.Gone()) << "the partial object was left";
  EXPECT_TRUE(untouched.Kept());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PartialOutputEndingTest,
    testing::Values(EndingCase{"TermDuringACompileOfItsOwn", SIGTERM, Way::kRun},
                    EndingCase{"HangUpDuringACompileOfItsOwn", SIGHUP, Way::kRun},
                    EndingCase{"TermWhileCompilesRunBesideEachOther", SIGTERM, Way::kStart},
                    EndingCase{"HangUpWhileCompilesRunBesideEachOther", SIGHUP, Way::kStart},
                    EndingCase{"UnexpectedEnd", 0, Way::kStart}),
    test_support::CaseName());

}  // namespace
}  // namespace velm
