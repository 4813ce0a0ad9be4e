// Commands on real processes: run one at a time or started side by side,
// their outcomes, their output, and what stops them.

#include "platform/system_parts.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/child_status.h"
#include "common/labelled_cases.h"
#include "common/next_finished.h"
#include "platform/commands_contract.h"
#include "platform/system.h"
#include "posix/posix_test_support.h"

namespace velm {
namespace {

using Kind = CommandOutcome::Kind;

}  // namespace

// What only a POSIX interpreter runs: signals, and sh's own words.
namespace platform_test {
namespace {

using Kind = CommandOutcome::Kind;

INSTANTIATE_TEST_SUITE_P(
    PosixCommands, RunCommandTest,
    testing::Values(CommandCase{"Signal", "kill -TERM $$", std::nullopt, Kind::kSignaled, SIGTERM},
                    CommandCase{"InterruptReachesTheCommand", "kill -INT $$", std::nullopt,
                                Kind::kInterrupted, SIGINT},
                    // How a shell reports a child that SIGINT ended.
                    CommandCase{"ShellReportsAnInterrupt", "exit 130", std::nullopt,
                                Kind::kInterrupted, 130},
                    // velm survives a SIGINT sent to it alone and passes it
                    // to the command's group; the loop ends only by it.
                    CommandCase{"InterruptToVelmReachesTheCommand",
                                "trap 'exit 5' INT; kill -INT $PPID; i=0; "
                                "while [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done; "
                                "exit 6",
                                std::nullopt, Kind::kExited, 5},
                    CommandCase{"QuitToVelmReachesTheCommand",
                                "ulimit -c 0; trap 'exit 7' QUIT; kill -QUIT $PPID; i=0; "
                                "while [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done; "
                                "exit 6",
                                std::nullopt, Kind::kExited, 7},
                    CommandCase{"LongCommandPassedWhole",
                                "x=" + std::string(300, 'a') + "; test ${#x} -eq 300 && exit 9",
                                std::nullopt, Kind::kExited, 9}),
    test_support::CaseName());

}  // namespace
}  // namespace platform_test

namespace {

struct StartedCase {
  const char* label;
  std::string command;
  const char* comspec;  // nullptr: unset
  Kind kind;
  int code;
  std::string output;
};

class StartedCommandTest : public testing::TestWithParam<StartedCase> {};

TEST_P(StartedCommandTest, DeliversOutcomeAndEverythingItWrote) {
  const StartedCase& c = GetParam();
  const platform_test::ScopedEnvironment comspec("COMSPEC", c.comspec);
  SystemParts platform;

  const CommandId id = platform.commands.StartCommand(c.command, {});
  const FinishedCommand finished = test_support::NextFinished(platform.commands);

  EXPECT_EQ(finished.id, id);
  EXPECT_EQ(finished.outcome.kind, c.kind);
  if (c.kind != Kind::kCouldNotStart) {
    EXPECT_EQ(finished.outcome.code, c.code);
  }
  EXPECT_EQ(finished.output, c.output);
  EXPECT_EQ(platform.commands.WaitForCommand(0), std::nullopt) << "nothing else runs";
  struct sigaction action {};
  sigaction(SIGINT, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_DFL) << "SIGINT not restored";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, StartedCommandTest,
    testing::Values(
        StartedCase{"OutputAndErrorInTheOrderWritten",
                    "printf 'out '; printf 'err ' >&2; printf 'out'", nullptr, Kind::kExited, 0,
                    "out err out"},
        StartedCase{"InputIsEmpty", "cat; echo end", nullptr, Kind::kExited, 0, "end\n"},
        // The shell leads the group of its own: its id is the group's.
        StartedCase{"OwnProcessGroup", "test \"$(cut -d' ' -f5 /proc/$$/stat)\" = $$ && echo leads",
                    nullptr, Kind::kExited, 0, "leads\n"},
        // Finished when the interpreter has ended: a process it left behind
        // holding the pipe is not waited for.
        StartedCase{"FinishedWhenTheInterpreterHasEnded", "echo early; (sleep 0.3; echo late) &",
                    nullptr, Kind::kExited, 0, "early\n"},
        // Everything written before the end is there, more than a pipe holds.
        StartedCase{"EverythingWrittenBeforeTheEnd", "head -c 100000 /dev/zero | tr '\\0' x",
                    nullptr, Kind::kExited, 0, std::string(100000, 'x')},
        StartedCase{"ExitStatus", "echo failing; exit 3", nullptr, Kind::kExited, 3, "failing\n"},
        StartedCase{"EndedByCtrlC", "kill -INT $$", nullptr, Kind::kInterrupted, SIGINT, ""},
        StartedCase{"MissingInterpreter", "exit 0", "/nonexistent/velm-shell", Kind::kCouldNotStart,
                    0, ""}),
    test_support::CaseName());

// A velm started with SIGCHLD ignored would have its commands reaped unseen.
TEST(StartedCommands, OutcomeSurvivesAnIgnoredChildSignal) {
  const int status = StatusOfChild([] {
    signal(SIGCHLD, SIG_IGN);
    SystemParts platform;
    platform.commands.StartCommand("exit 3", {});
    const FinishedCommand finished = test_support::NextFinished(platform.commands);
    _exit(finished.outcome.kind == Kind::kExited && finished.outcome.code == 3 ? 0 : 1);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A started command runs in the terminal's background: one that reads the
// terminal is stopped (SIGTTIN) and must still end by a Ctrl-C, whether velm
// passes it on itself or the Ctrl-C reached velm.
struct StoppedCase {
  const char* label;
  void (*interrupt)(SystemParts& platform);
};

class StoppedCommandTest : public testing::TestWithParam<StoppedCase> {};

TEST_P(StoppedCommandTest, EndsByCtrlC) {
  TempDir dir;
  const std::string pid_file = dir.Path("pid");
  const int status = StatusOfChild([&] {
    signal(SIGINT, SIG_DFL);  // as a run started from a shell has it
    SystemParts platform;
    platform.commands.StartCommand("echo $$ > '" + pid_file + "'; kill -STOP $$; exit 4", {});
    // Until the command has stopped itself: state T in its stat line.
    for (int tries = 0; tries < 1000; ++tries) {
      const std::optional<std::string> pid = ReadFile(pid_file);
      const std::optional<std::string> stat =
          pid && !pid->empty() && pid->back() == '\n'
              ? ReadFile("/proc/" + pid->substr(0, pid->size() - 1) + "/stat")
              : std::nullopt;
      if (stat && stat->find(") T ") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    GetParam().interrupt(platform);
    std::optional<FinishedCommand> finished;
    for (int tries = 0; tries < 100 && !finished; ++tries) {
      finished = platform.commands.WaitForCommand(100);
    }
    if (!finished) _exit(2);
    _exit(finished->outcome.kind == Kind::kInterrupted ? 0 : 3);
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: still stopped, 3: not ended by the Ctrl-C";
}

INSTANTIATE_TEST_SUITE_P(Interrupts, StoppedCommandTest,
                         testing::Values(StoppedCase{"PassedOnByVelm",
                                                     [](SystemParts& platform) {
                                                       platform.commands.InterruptCommands();
                                                     }},
                                         StoppedCase{"ReachingVelm",
                                                     [](SystemParts&) { raise(SIGINT); }}),
                         test_support::CaseName());

TEST(CommandTail, JoinsTheArgumentsWithSingleBlanks) {
  struct {
    std::vector<const char*> argv;
    const char* tail;
  } const cases[] = {
      {{"velm"}, ""},
      {{"velm", "MAIN"}, "MAIN"},
      {{"velm", "MAIN", "/f2"}, "MAIN /f2"},
      {{"velm", "two words", "", "x"}, "two words  x"},
  };
  for (const auto& c : cases) {
    const System system(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(system.CommandTail(), c.tail);
  }
}

}  // namespace
}  // namespace velm
