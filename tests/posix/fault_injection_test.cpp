// The POSIX platform driven down the paths a failing system takes: faults
// put into the real code through its table of system calls.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/labelled_cases.h"
#include "common/next_finished.h"
#include "common/scoped_system_calls.h"
#include "common/temp_dir.h"
#include "platform/faults_contract.h"
#include "platform/posix/system_calls.h"
#include "platform/system_parts.h"

namespace velm {
namespace {

using Kind = CommandOutcome::Kind;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// Cases print as their label when a test fails.
using test_support::PrintTo;

// Puts the system's own calls back, whatever a test changed.
using FaultTest = test_support::ScopedSystemCalls;

}  // namespace

// The faults of the contract, as a POSIX system gives them.
namespace platform_test {
namespace {

using Kind = CommandOutcome::Kind;

// ---------------------------------------------------------------- starts

template <int kError>
int RefusedSpawn(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                 char* const[], char* const[]) {
  return kError;
}

// Unlike spawn, pipe2 reports through errno and -1. The descriptor array is left untouched, as no
// pipe was made.
template <int kError>
int RefusedPipe(int[2], int) {
  errno = kError;
  return -1;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedStartTest,
    testing::Values(RefusedStartCase{"PipeOutOfDescriptors",
                                     [](SystemCalls& calls) { calls.pipe2 = RefusedPipe<EMFILE>; },
                                     Kind::kNoResources, EMFILE},
                    RefusedStartCase{"PipeOutOfSystemDescriptors",
                                     [](SystemCalls& calls) { calls.pipe2 = RefusedPipe<ENFILE>; },
                                     Kind::kNoResources, ENFILE},
                    RefusedStartCase{"SpawnOutOfProcesses",
                                     [](SystemCalls& calls) { calls.spawn = RefusedSpawn<EAGAIN>; },
                                     Kind::kNoResources, EAGAIN},
                    RefusedStartCase{"SpawnOutOfMemory",
                                     [](SystemCalls& calls) { calls.spawn = RefusedSpawn<ENOMEM>; },
                                     Kind::kNoResources, ENOMEM},
                    RefusedStartCase{"SpawnOutOfDescriptors",
                                     [](SystemCalls& calls) { calls.spawn = RefusedSpawn<EMFILE>; },
                                     Kind::kNoResources, EMFILE},
                    RefusedStartCase{"SpawnRefusedForGood",
                                     [](SystemCalls& calls) { calls.spawn = RefusedSpawn<EACCES>; },
                                     Kind::kCouldNotStart, EACCES}),
    test_support::CaseName());

// ---------------------------------------------------------------- files

INSTANTIATE_TEST_SUITE_P(Faults, ReplaceFailureTest,
                         testing::Values(ReplaceCase{"DiskFull",
                                                     [](SystemCalls& calls) {
                                                       calls.write = [](int, const void*,
                                                                        std::size_t) -> ssize_t {
                                                         errno = ENOSPC;
                                                         return -1;
                                                       };
                                                     }},
                                         // A write that takes nothing and tells no error must
                                         // not be tried for ever.
                                         ReplaceCase{"WriteTakesNothing",
                                                     [](SystemCalls& calls) {
                                                       calls.write = [](int, const void*,
                                                                        std::size_t) -> ssize_t {
                                                         return 0;
                                                       };
                                                     }},
                                         ReplaceCase{"CloseReportsAnError",
                                                     [](SystemCalls& calls) {
                                                       calls.close = [](int fd) {
                                                         ::close(fd);
                                                         errno = EIO;
                                                         return -1;
                                                       };
                                                     }},
                                         ReplaceCase{"RenameRefused",
                                                     [](SystemCalls& calls) {
                                                       calls.rename = [](const char*, const char*) {
                                                         errno = EXDEV;
                                                         return -1;
                                                       };
                                                     }}),
                         test_support::CaseName());

INSTANTIATE_TEST_SUITE_P(
    Faults, LookupFailureTest,
    testing::Values(FailingLookupCase{"StatOutOfDescriptors", "program.c",
                                      [](SystemCalls& calls) {
                                        calls.stat = [](const char*, struct stat*) {
                                          errno = EMFILE;
                                          return -1;
                                        };
                                      },
                                      EMFILE},
                    // Too many letters to try its spellings: the folder is read.
                    FailingLookupCase{"ListingOutOfDescriptors", "PROGRAM.C",
                                      [](SystemCalls& calls) {
                                        calls.opendir = [](const char*) -> DIR* {
                                          errno = EMFILE;
                                          return nullptr;
                                        };
                                      },
                                      EMFILE}),
    test_support::CaseName());

}  // namespace
}  // namespace platform_test

namespace {

// ---------------------------------------------------------------- output

// Every other read of a pipe is interrupted, and the rest deliver one byte.
int reads = 0;
ssize_t InterruptedOrShortRead(int fd, void* buffer, std::size_t count) {
  // Odd calls fail and even calls deliver. Two bytes "ab" take four calls: EINTR, a, EINTR, b. The
  // end of the pipe takes two more, EINTR and then 0.
  if (++reads % 2 == 1) {
    errno = EINTR;
    return -1;
  }
  return ::read(fd, buffer, count > 0 ? 1 : 0);
}

class PipeReadTest : public FaultTest, public testing::Test {};

TEST_F(PipeReadTest, InterruptedAndShortReadsLoseNoByte) {
  SystemParts platform;
  system_calls.read = InterruptedOrShortRead;
  reads = 0;
  // More than the pipe holds at once, so some bytes come while it runs and
  // the rest once it has ended.
  platform.commands.StartCommand(
      "i=0; while [ $i -lt 2000 ]; do echo \"line $i\"; i=$((i+1)); done", {});

  const FinishedCommand finished = test_support::NextFinished(platform.commands);

  std::string expected;
  for (int i = 0; i < 2000; ++i) expected += "line " + std::to_string(i) + "\n";
  EXPECT_EQ(finished.outcome.kind, Kind::kExited);
  EXPECT_EQ(finished.output, expected);
  EXPECT_GT(reads, 2 * static_cast<int>(expected.size()) - 1) << "the faults were not reached";
}

// ---------------------------------------------------------------- files

// A run ended by SIGKILL while it writes a large log: the write is held
// until the test has ended the run.
int held_write_notice = -1;

ssize_t HeldWrite(int fd, const void* bytes, std::size_t count) {
  if (fd == held_write_notice) return ::write(fd, bytes, count);
  const char in_write = 'w';
  ::write(held_write_notice, &in_write, 1);
  for (;;) pause();
}

using platform_test::NamesIn;

// Runs a write of the log in a child that SIGKILL ends in the middle of
// it, with the system's unnamed files or without them.
void KillWhileWritingTheLog(const std::string& path, bool unnamed_files) {
  int notice[2];
  ASSERT_EQ(pipe(notice), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(notice[0]);
    held_write_notice = notice[1];
    SystemParts platform;
    system_calls.write = HeldWrite;
    if (!unnamed_files) {
      system_calls.open = [](const char* name, int flags, mode_t mode) {
        if ((flags & O_TMPFILE) == O_TMPFILE) {
          errno = EOPNOTSUPP;
          return -1;
        }
        return ::open(name, flags, mode);
      };
    }
    platform.files.WriteFileAtomically(path, std::string(1 << 20, 'x'),
                                       Files::LinkAtName::kRefused);
    _exit(0);
  }
  close(notice[1]);
  char in_write = 0;
  ASSERT_EQ(read(notice[0], &in_write, 1), 1) << "the write was never reached";
  close(notice[0]);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

class KilledWriteTest : public FaultTest, public testing::Test {};

TEST_F(KilledWriteTest, LeavesNoTemporaryWhereTheSystemHasUnnamedFiles) {
  TempDir dir;
  const std::string path = dir.Path(".velm_log");
  WriteFile(path, "old");

  KillWhileWritingTheLog(path, true);

  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{".velm_log"});
}

// Without unnamed files the killed run's temporary stays, until the next
// run writes the file: it removes the temporaries of runs that have ended,
// and leaves those of runs still going.
TEST_F(KilledWriteTest, TheNextRunRemovesTheTemporaryWhereTheSystemHasNone) {
  TempDir dir;
  const std::string path = dir.Path(".velm_log");
  WriteFile(path, "old");
  const std::string live = "..velm_log.velm-" + std::to_string(getppid()) + "-0";
  WriteFile(dir.Path(live), "a run that goes on");

  KillWhileWritingTheLog(path, false);
  ASSERT_EQ(NamesIn(dir.path()).size(), 3u) << "the killed run left no temporary";
  SystemParts next;
  system_calls.open = [](const char* name, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
      errno = EOPNOTSUPP;
      return -1;
    }
    return ::open(name, flags, mode);
  };
  ASSERT_TRUE(next.files.WriteFileAtomically(path, "new", Files::LinkAtName::kRefused).ok());

  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{live, ".velm_log"}));
}

// In a large folder a short name in other letter case is sought by its
// spellings: the folder is never opened, so a name is found even when no
// directory can be read.
class SpelledLookupTest : public FaultTest, public testing::Test {};

TEST_F(SpelledLookupTest, OpensNoDirectory) {
  TempDir dir;
  const std::string filler(180, 'f');
  for (int i = 0; i < 20000; ++i) {
    struct stat status {};
    ASSERT_EQ(stat(dir.path().c_str(), &status), 0);
    if (status.st_size >= 64 * 1024) break;
    WriteFile(dir.Path(filler + std::to_string(i)), "");
  }
  WriteFile(dir.Path("main.c"), "int main;\n");
  SystemParts platform;
  system_calls.opendir = [](const char*) -> DIR* {
    errno = EMFILE;
    return nullptr;
  };

  EXPECT_EQ(platform.files.FindEntry(dir.Path("MAIN.C")).result, FileLookup::Result::kFound);
  EXPECT_EQ(platform.files.RealPath(dir.Path("MAIN.C")), dir.Path("main.c"));
}

}  // namespace
}  // namespace velm
