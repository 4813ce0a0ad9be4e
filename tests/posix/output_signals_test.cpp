// The response file on a POSIX disk: the entries only it has, which velm
// never writes through, and the signals that delete the file and end velm;
// a reader that went away.

#include "platform/system_parts.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>

#include "common/child_status.h"
#include "common/labelled_cases.h"
#include "common/scoped_system_calls.h"
#include "platform/output_file_contract.h"
#include "posix/posix_test_support.h"

namespace velm {
namespace {

using Kind = CommandOutcome::Kind;

}  // namespace

namespace platform_test {

// The entries only a POSIX system has.
INSTANTIATE_TEST_SUITE_P(
    PosixEntries, OutputRefusalTest,
    testing::Values(RefusedCase{"SymbolicLink",
                                [](const Folder& folder, SystemParts&) {
                                  ASSERT_EQ(symlink(folder.Path("precious").c_str(),
                                                    folder.Path("VELM.RSP").c_str()),
                                            0);
                                },
                                "it is a symbolic link"},
                    RefusedCase{"DanglingLink",
                                [](const Folder& folder, SystemParts&) {
                                  ASSERT_EQ(symlink(folder.Path("nowhere").c_str(),
                                                    folder.Path("VELM.RSP").c_str()),
                                            0);
                                },
                                "it is a symbolic link"},
                    RefusedCase{"Fifo",
                                [](const Folder& folder, SystemParts&) {
                                  ASSERT_EQ(mkfifo(folder.Path("VELM.RSP").c_str(), 0644), 0);
                                },
                                "it is not a regular file"}),
    test_support::CaseName());

}  // namespace platform_test

namespace {

TEST(OutputFile, DanglingLinkTargetIsNotCreated) {
  TempDir dir;
  ASSERT_EQ(symlink((dir.Path("created")).c_str(), (dir.Path("VELM.RSP")).c_str()), 0);
  SystemParts platform;
  EXPECT_FALSE(platform.files.CreateOutputFile(dir.Path("VELM.RSP")).ok());
  EXPECT_FALSE(EntryExists(dir.Path("created")));
}

struct SignalCase {
  const char* label;
  int signal;
  bool during_command;
};

// The signals that must not leave the response file behind.
const SignalCase kCleanupSignals[] = {
    {"Term", SIGTERM, false}, {"Interrupt", SIGINT, false},      {"HangUp", SIGHUP, false},
    {"Quit", SIGQUIT, false}, {"FileSizeLimit", SIGXFSZ, false},
};

// The child ended by the signal, as a run ended by it would, and the file
// gone.
void ExpectEndedByLeavingNoFile(int status, int signal, const std::string& path) {
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), signal);
  EXPECT_FALSE(EntryExists(path));
}

class OutputSignalTest : public testing::TestWithParam<SignalCase> {};

TEST_P(OutputSignalTest, SignalDeletesTheFileAndEndsVelmWithIt) {
  const SignalCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.Path("VELM.RSP");

  int status = StatusOfChild([&] {
    signal(c.signal, SIG_DFL);  // as a run started from a shell has it
    SystemParts platform;
    if (!platform.files.CreateOutputFile(path).ok()) _exit(2);
    platform.files.WriteOutput("partial");
    if (c.during_command) {
      platform.commands.RunCommand("kill -" + std::to_string(c.signal) + " $PPID", {});
    } else {
      raise(c.signal);
    }
    _exit(3);
  });

  ExpectEndedByLeavingNoFile(status, c.signal, path);
}

INSTANTIATE_TEST_SUITE_P(Signals, OutputSignalTest, testing::ValuesIn(kCleanupSignals),
                         test_support::CaseName());
INSTANTIATE_TEST_SUITE_P(DuringACommand, OutputSignalTest,
                         testing::Values(SignalCase{"TermWhileACommandRuns", SIGTERM, true}),
                         test_support::CaseName());

// The signal the write below raises, and the file that must exist then.
int signal_in_write = 0;
const char* file_in_write = nullptr;

ssize_t WriteRaisingSignal(int fd, const void* bytes, std::size_t count) {
  if (!EntryExists(file_in_write)) _exit(4);
  raise(signal_in_write);
  return kSystemCalls.write(fd, bytes, count);
}

class OutputSignalHeldTest : public testing::TestWithParam<SignalCase> {};

// A file written and removed at once holds the signals back instead of
// handling them: one that comes while the file exists acts once the file
// is gone, and ends velm as it would have.
TEST_P(OutputSignalHeldTest, SignalWhileTheFileExistsEndsVelmOnceItIsGone) {
  const SignalCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.Path("VELM.RSP");

  int status = StatusOfChild([&] {
    signal(c.signal, SIG_DFL);  // as a run started from a shell has it
    SystemParts platform;
    test_support::ScopedSystemCalls calls;
    signal_in_write = c.signal;
    file_in_write = path.c_str();
    system_calls.write = WriteRaisingSignal;
    platform.files.WriteOutputAndRemove(path, "whole");
    _exit(3);
  });

  ExpectEndedByLeavingNoFile(status, c.signal, path);
}

INSTANTIATE_TEST_SUITE_P(Signals, OutputSignalHeldTest, testing::ValuesIn(kCleanupSignals),
                         test_support::CaseName());

// A reader of velm's output that went away makes velm's writes fail
// rather than end it; the commands it runs get SIGPIPE as velm was given
// it.
TEST(BrokenPipe, EndsNotVelmButTheCommandsAsBefore) {
  int status = StatusOfChild([&] {
    signal(SIGPIPE, SIG_DFL);  // as a run started from a shell has it
    SystemParts platform;
    raise(SIGPIPE);
    const CommandOutcome run = platform.commands.RunCommand("kill -PIPE $$", {});
    if (run.kind != Kind::kSignaled || run.code != SIGPIPE) _exit(2);
    platform.commands.StartCommand("kill -PIPE $$", {});
    std::optional<FinishedCommand> started;
    while (!(started = platform.commands.WaitForCommand(100))) {
    }
    if (started->outcome.kind != Kind::kSignaled || started->outcome.code != SIGPIPE) _exit(3);
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A velm started with a signal ignored (under nohup, say) is not ended by
// it while the file exists, and the file stays.
TEST(OutputSignal, SignalIgnoredFromTheStartStaysIgnored) {
  TempDir dir;
  const std::string path = dir.Path("VELM.RSP");

  int status = StatusOfChild([&] {
    signal(SIGHUP, SIG_IGN);
    SystemParts platform;
    if (!platform.files.CreateOutputFile(path).ok()) _exit(2);
    raise(SIGHUP);
    if (!EntryExists(path)) _exit(3);
    platform.files.RemoveOutputFile(path);
    struct sigaction action {};
    sigaction(SIGHUP, nullptr, &action);
    if (action.sa_handler != SIG_IGN) _exit(4);
  });

  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(EntryExists(path));
}

}  // namespace
}  // namespace velm
