// The response file on a real disk: the lock that keeps two runs in one
// directory apart, the input file it never overwrites, the file-size limit,
// and every failing system call, injected through the output file's table
// of calls.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/child_status.h"
#include "common/files.h"
#include "common/labelled_cases.h"
#include "common/scoped_system_calls.h"
#include "common/temp_dir.h"
#include "platform/posix/system_calls.h"
#include "platform/system_parts.h"

namespace velm {
namespace {

using test_support::TempDir;

using test_support::EntryExists;
using test_support::WriteFile;

// The file's bytes; empty when it is missing.
std::string ReadFile(const std::string& path) { return test_support::ReadFile(path).value_or(""); }

ino_t InodeOf(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Whether the cleanup of the output file still stands in for SIGTERM.
bool CleanupArmed() {
  struct sigaction action {};
  sigaction(SIGTERM, nullptr, &action);
  return action.sa_handler != SIG_DFL;
}

using test_support::StatusOfChild;

// Puts the system's calls back, whatever a test replaced.
class OutputFileTest : public testing::Test {
 protected:
  TempDir dir_;
  const std::string path_ = dir_.Path("VELM.RSP");
  // Last, so that the calls are put back before the folder goes.
  test_support::ScopedSystemCalls system_calls_;
};

// ---------------------------------------------------------------- the lock

using OutputLockTest = OutputFileTest;

TEST_F(OutputLockTest, SecondRunLeavesAHeldFileAloneUntilItIsDeleted) {
  SystemParts first;
  SystemParts second;
  ASSERT_TRUE(first.files.CreateOutputFile(path_).ok());
  ASSERT_TRUE(first.files.WriteOutput("FIRST.OBJ\r\n").ok());
  ASSERT_TRUE(first.files.CloseOutputFile().ok());

  // Closed for the linker, but still held.
  EXPECT_FALSE(second.files.CreateOutputFile(path_).ok());
  EXPECT_FALSE(second.files.WriteOutput("SECOND.OBJ\r\n").ok());
  EXPECT_TRUE(second.files.CloseOutputFile().ok());
  second.files.RemoveOutputFile(path_);
  EXPECT_EQ(ReadFile(path_), "FIRST.OBJ\r\n");

  first.files.RemoveOutputFile(path_);
  EXPECT_FALSE(EntryExists(path_));
  EXPECT_TRUE(second.files.CreateOutputFile(path_).ok());
}

// The linker, another process, finds the file locked while it runs.
TEST_F(OutputLockTest, HeldWhileACommandRunsAndNotInheritedByIt) {
  SystemParts platform;
  ASSERT_TRUE(platform.files.CreateOutputFile(path_).ok());
  ASSERT_TRUE(platform.files.CloseOutputFile().ok());
  const std::string try_lock = "flock -n -E 7 '" + path_ + "' true";
  EXPECT_EQ(platform.commands.RunCommand(try_lock, {}).code, 7);
  platform.files.RemoveOutputFile(path_);

  // A command that outlives the run cannot keep the next run out.
  ASSERT_TRUE(platform.files.CreateOutputFile(path_).ok());
  ASSERT_TRUE(platform.files.CloseOutputFile().ok());
  ASSERT_TRUE(
      platform.commands
          .RunCommand(
              "sleep 30 </dev/null >/dev/null 2>&1 & echo $! >'" + dir_.Path("sleeper") + "'", {})
          .Succeeded());
  platform.files.RemoveOutputFile(path_);
  SystemParts next;
  EXPECT_TRUE(next.files.CreateOutputFile(path_).ok());
  kill(static_cast<pid_t>(std::stol(ReadFile(dir_.Path("sleeper")))), SIGKILL);
}

TEST_F(OutputLockTest, LeftoverOfAKilledRunIsOverwritten) {
  const int status = StatusOfChild([&] {
    SystemParts platform;
    if (!platform.files.CreateOutputFile(path_).ok() ||
        !platform.files.WriteOutput("LEFT OVER\r\n").ok() ||
        !platform.files.CloseOutputFile().ok()) {
      _exit(2);
    }
    raise(SIGKILL);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(ReadFile(path_), "LEFT OVER\r\n");

  SystemParts platform;
  ASSERT_TRUE(platform.files.CreateOutputFile(path_).ok());
  ASSERT_TRUE(platform.files.WriteOutput("NEW\r\n").ok());
  ASSERT_TRUE(platform.files.CloseOutputFile().ok());
  EXPECT_EQ(ReadFile(path_), "NEW\r\n");
}

// The moment the lock goes, a second run takes over whatever file the name
// still leads to, writes it and ends without deleting it.
bool second_run_at_next_close = false;
std::string second_run_path;

int CloseThenSecondRun(int fd) {
  const int result = close(fd);
  if (second_run_at_next_close) {
    second_run_at_next_close = false;
    const int status = StatusOfChild([] {
      SystemParts platform;
      if (!platform.files.CreateOutputFile(second_run_path).ok() ||
          !platform.files.WriteOutput("SECOND\r\n").ok() ||
          !platform.files.CloseOutputFile().ok()) {
        _exit(2);
      }
      _exit(0);
    });
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  }
  return result;
}

TEST_F(OutputLockTest, FileIsDeletedBeforeTheLockGoes) {
  second_run_path = path_;
  system_calls.close = CloseThenSecondRun;
  SystemParts platform;
  ASSERT_TRUE(platform.files.CreateOutputFile(path_).ok());
  ASSERT_TRUE(platform.files.WriteOutput("FIRST\r\n").ok());
  ASSERT_TRUE(platform.files.CloseOutputFile().ok());

  second_run_at_next_close = true;
  platform.files.RemoveOutputFile(path_);
  EXPECT_FALSE(second_run_at_next_close) << "the lock was never let go";
  EXPECT_EQ(ReadFile(path_), "SECOND\r\n");
}

// Between this run's open and its lock, the run that held the file deletes
// it and a third run puts another file under the name.
int deletions_before_lock = 0;
std::string raced_path;
// The file each lock was tried on, in order.
std::vector<ino_t> locked_files;

int LockAfterTheNameMoved(int fd, int operation) {
  struct stat status {};
  fstat(fd, &status);
  locked_files.push_back(status.st_ino);
  if (deletions_before_lock > 0) {
    --deletions_before_lock;
    unlink(raced_path.c_str());
    WriteFile(raced_path, "ANOTHER RUN'S\r\n");
  }
  return flock(fd, operation);
}

TEST_F(OutputLockTest, NameDeletedBetweenOpenAndLockIsOpenedAgain) {
  WriteFile(path_, "HELD BY A RUN THAT ENDS\r\n");
  const ino_t held = InodeOf(path_);
  raced_path = path_;
  deletions_before_lock = 1;
  locked_files.clear();
  system_calls.flock = LockAfterTheNameMoved;
  SystemParts platform;

  ASSERT_TRUE(platform.files.CreateOutputFile(path_).ok());
  const ino_t created = InodeOf(path_);
  ASSERT_TRUE(platform.files.WriteOutput("MINE\r\n").ok());
  ASSERT_TRUE(platform.files.CloseOutputFile().ok());

  // Tried again, on the file the name stands for now, once the one first
  // opened had gone from it.
  EXPECT_EQ(locked_files, (std::vector<ino_t>{held, created}));
  EXPECT_EQ(ReadFile(path_), "MINE\r\n");
  // The file written is the one locked: a second run is kept out of it.
  system_calls_.Restore();
  SystemParts second;
  EXPECT_FALSE(second.files.CreateOutputFile(path_).ok());
  EXPECT_EQ(InodeOf(path_), created);
  platform.files.RemoveOutputFile(path_);
  EXPECT_FALSE(EntryExists(path_));
}

TEST_F(OutputLockTest, NameThatKeepsMovingGivesUp) {
  raced_path = path_;
  deletions_before_lock = 1000;
  system_calls.flock = LockAfterTheNameMoved;
  SystemParts platform;

  // Given up while the name still moved, as another run's doing.
  EXPECT_EQ(platform.files.CreateOutputFile(path_).failure, "another velm run is using it");
  EXPECT_GT(deletions_before_lock, 0) << "tried until the name held still";
  EXPECT_FALSE(CleanupArmed());
  // What stands under the name is the other run's.
  EXPECT_EQ(ReadFile(path_), "ANOTHER RUN'S\r\n");
}

// ---------------------------------------------------------------- the input file

struct InputCase {
  const char* label;
  // The script's name, beside VELM.RSP, which holds the script.
  const char* script_name;
  void (*plant)(const std::string& script, const std::string& response_file);
};

class OutputNeverTheInputTest : public OutputFileTest,
                                public testing::WithParamInterface<InputCase> {};

TEST_P(OutputNeverTheInputTest, LeavesTheScriptAsItIs) {
  const InputCase& c = GetParam();
  const std::string script = dir_.Path(c.script_name);
  const std::string bytes = "'begin make\r\n'\r\n'LINK\r\n";
  WriteFile(path_, bytes);
  c.plant(script, path_);
  SystemParts platform;
  std::unique_ptr<InputFile> input = platform.files.OpenInputFile(script);
  ASSERT_NE(input, nullptr);
  char buffer[128];
  ASSERT_GT(input->Read(buffer, sizeof buffer), 0);
  // The script is closed once it has been read, before the link stage.
  input.reset();

  EXPECT_FALSE(platform.files.CreateOutputFile(path_).ok());
  platform.files.RemoveOutputFile(path_);
  EXPECT_EQ(ReadFile(path_), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Names, OutputNeverTheInputTest,
    testing::Values(InputCase{"TheSameName", "VELM.RSP",
                              [](const std::string&, const std::string&) {}},
                    InputCase{"SymbolicLinkToIt", "main.bas",
                              [](const std::string& script, const std::string& response) {
                                ASSERT_EQ(symlink(response.c_str(), script.c_str()), 0);
                              }}),
    test_support::CaseName());

TEST_F(OutputFileTest, AnotherInputFileIsNoObstacle) {
  WriteFile(dir_.Path("main.bas"), "'begin make\r\n");
  WriteFile(path_, "LEFT OVER\r\n");
  SystemParts platform;
  ASSERT_NE(platform.files.OpenInputFile(dir_.Path("main.bas")), nullptr);
  EXPECT_TRUE(platform.files.CreateOutputFile(path_).ok());
  EXPECT_TRUE(platform.files.CloseOutputFile().ok());
  EXPECT_EQ(ReadFile(path_), "");
}

// ---------------------------------------------------------------- writing

// The bytes of each write call, in order.
std::vector<std::string> written_pieces;

ssize_t RecordedWrite(int fd, const void* bytes, std::size_t count) {
  written_pieces.emplace_back(static_cast<const char*>(bytes), count);
  return write(fd, bytes, count);
}

TEST_F(OutputFileTest, WritesTheWholeFileInOneCallAtTheClose) {
  written_pieces.clear();
  system_calls.write = RecordedWrite;
  SystemParts platform;
  ASSERT_TRUE(platform.files.CreateOutputFile(path_).ok());
  for (const char* line : {"MAIN.OBJ+\r\n", "UTIL.OBJ\r\n", "MAIN.EXE /B\r\n", ";\r\n"}) {
    ASSERT_TRUE(platform.files.WriteOutput(line).ok());
  }
  EXPECT_EQ(ReadFile(path_), "") << "written before the close";
  ASSERT_TRUE(platform.files.CloseOutputFile().ok());
  // The system is handed the whole text at once, however many lines it has.
  EXPECT_EQ(written_pieces,
            std::vector<std::string>{"MAIN.OBJ+\r\nUTIL.OBJ\r\nMAIN.EXE /B\r\n;\r\n"});
  EXPECT_EQ(ReadFile(path_), "MAIN.OBJ+\r\nUTIL.OBJ\r\nMAIN.EXE /B\r\n;\r\n");
}

// How each write call after the first ends: the first writes what it is
// given, or only part of it.
enum class Then { kFails, kInterrupted, kShort, kNothing };

struct WriteCase {
  const char* label;
  int errno_value;  // for a failing call
  Then first;
  Then later;
  bool written;  // the close reports the file whole
};

const WriteCase* write_case = nullptr;
int write_number = 0;

ssize_t ScriptedWrite(int fd, const void* bytes, std::size_t count) {
  const Then how = ++write_number == 1 ? write_case->first : write_case->later;
  switch (how) {
    case Then::kFails:
      errno = write_case->errno_value;
      return -1;
    case Then::kInterrupted:
      if (write_number % 2 == 1) {
        errno = EINTR;
        return -1;
      }
      break;
    case Then::kShort:
      return write(fd, bytes, count > 3 ? 3 : count);
    case Then::kNothing:
      return 0;
  }
  return write(fd, bytes, count);
}

class OutputWriteTest : public OutputFileTest, public testing::WithParamInterface<WriteCase> {};

TEST_P(OutputWriteTest, CloseReportsWhetherTheFileIsWhole) {
  write_case = &GetParam();
  write_number = 0;
  system_calls.write = ScriptedWrite;
  const std::string content = "MAIN.OBJ+\r\nUTIL.OBJ\r\nMAIN.EXE /B\r\n;\r\n";
  SystemParts platform;
  ASSERT_TRUE(platform.files.CreateOutputFile(path_).ok());
  ASSERT_TRUE(platform.files.WriteOutput(content).ok());

  EXPECT_EQ(platform.files.CloseOutputFile().ok(), GetParam().written);
  if (GetParam().written) {
    EXPECT_EQ(ReadFile(path_), content);
  }
  platform.files.RemoveOutputFile(path_);
  EXPECT_FALSE(EntryExists(path_));
  EXPECT_FALSE(CleanupArmed());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, OutputWriteTest,
    testing::Values(WriteCase{"DiskFull", ENOSPC, Then::kFails, Then::kFails, false},
                    WriteCase{"IoError", EIO, Then::kFails, Then::kFails, false},
                    WriteCase{"FullAfterAPart", ENOSPC, Then::kShort, Then::kFails, false},
                    WriteCase{"NothingWritten", 0, Then::kNothing, Then::kNothing, false},
                    WriteCase{"ShortWritesGoOn", 0, Then::kShort, Then::kShort, true},
                    WriteCase{"InterruptedWritesGoOn", 0, Then::kInterrupted, Then::kInterrupted,
                              true}),
    test_support::CaseName());

// ---------------------------------------------------------------- other calls

struct CallCase {
  const char* label;
  void (*fail)(SystemCalls& calls);
  bool created;  // CreateOutputFile still succeeds; the close fails
  // Before the lock is taken the file may be another run's, so a file the
  // open created stays, empty, for the next run to take over; once locked
  // it is this run's, and goes.
  bool empty_file_stays;
  // A file a killed run left under the name, or none.
  std::string leftover = {};
};

class OutputCallFailureTest : public OutputFileTest,
                              public testing::WithParamInterface<CallCase> {};

TEST_P(OutputCallFailureTest, StopsWithNothingWritten) {
  const CallCase& c = GetParam();
  if (!c.leftover.empty()) WriteFile(path_, c.leftover);
  c.fail(system_calls);
  SystemParts platform;

  EXPECT_EQ(platform.files.CreateOutputFile(path_).ok(), c.created);
  if (c.created) {
    EXPECT_TRUE(platform.files.WriteOutput("MAIN.OBJ\r\n").ok());
    EXPECT_FALSE(platform.files.CloseOutputFile().ok());
  }
  platform.files.RemoveOutputFile(path_);
  EXPECT_EQ(EntryExists(path_), c.empty_file_stays);
  EXPECT_EQ(ReadFile(path_), "");
  EXPECT_FALSE(CleanupArmed());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, OutputCallFailureTest,
    testing::Values(CallCase{"Open",
                             [](SystemCalls& calls) {
                               calls.open = [](const char*, int, mode_t) {
                                 errno = EACCES;
                                 return -1;
                               };
                             },
                             false, false},
                    CallCase{"Status",
                             [](SystemCalls& calls) {
                               calls.fstat = [](int, struct stat*) {
                                 errno = EIO;
                                 return -1;
                               };
                             },
                             false, true},
                    CallCase{"Lock",
                             [](SystemCalls& calls) {
                               calls.flock = [](int, int) {
                                 errno = ENOLCK;
                                 return -1;
                               };
                             },
                             false, true},
                    CallCase{"SecondDescriptor",
                             [](SystemCalls& calls) {
                               calls.dup = [](int) {
                                 errno = EMFILE;
                                 return -1;
                               };
                             },
                             false, false},
                    // Only a leftover file needs emptying; a new one is empty already.
                    CallCase{"Emptying",
                             [](SystemCalls& calls) {
                               calls.ftruncate = [](int, off_t) {
                                 errno = EIO;
                                 return -1;
                               };
                             },
                             false, false, "LEFT.OBJ\r\n"},
                    CallCase{"Close",
                             [](SystemCalls& calls) {
                               calls.close = [](int fd) {
                                 close(fd);
                                 errno = EIO;
                                 return -1;
                               };
                             },
                             true, false}),
    test_support::CaseName());

// A file-size limit makes the write fail; it does not end velm.
TEST_F(OutputFileTest, FileSizeLimitFailsTheWrite) {
  const int status = StatusOfChild([&] {
    const struct rlimit two_kib = {2048, 2048};
    if (setrlimit(RLIMIT_FSIZE, &two_kib) != 0) _exit(2);
    SystemParts platform;
    if (!platform.files.CreateOutputFile(path_).ok()) _exit(3);
    platform.files.WriteOutput(std::string(5800, 'x'));
    if (platform.files.CloseOutputFile().ok()) _exit(4);
    // A SIGXFSZ from elsewhere still deletes the file.
    struct sigaction action {};
    sigaction(SIGXFSZ, nullptr, &action);
    if (action.sa_handler == SIG_IGN || action.sa_handler == SIG_DFL) _exit(5);
    platform.files.RemoveOutputFile(path_);
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(EntryExists(path_));
}

}  // namespace
}  // namespace velm
