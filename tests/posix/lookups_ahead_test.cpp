// Lookups done ahead of the run's own, side by side on helper threads: the
// answers are those the lookups would give, they stop counting once velm
// runs a command or writes a file, and the helpers never take a signal.

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/files.h"
#include "common/labelled_cases.h"
#include "common/temp_dir.h"
#include "platform/posix/system_calls.h"
#include "platform/system_parts.h"

namespace velm {
namespace {

using test_support::SetModificationTime;
using test_support::TempDir;
using test_support::WriteFile;

// A folder of several hundred modules, as a no-op run looks them up: some
// there as written, some in other letter case, some missing, a directory,
// a dangling link.
struct Project {
  Project() {
    for (int i = 0; i < 400; ++i) {
      const std::string module = "m" + std::to_string(i);
      WriteFile(dir.Path(module + ".c"), "x");
      if (i % 3 != 0) WriteFile(dir.Path(module + ".o"), "x");
      SetModificationTime(dir.Path(module + ".c"), 1000000000 + i);
      names.push_back(dir.Path(module + ".c"));
      names.push_back(dir.Path(module + ".o"));
      names.push_back(dir.Path(module + ".d"));
    }
    WriteFile(dir.Path("upper.h"), "x");
    names.push_back(dir.Path("UPPER.H"));
    mkdir(dir.Path("folder").c_str(), 0755);
    names.push_back(dir.Path("folder"));
    symlink("gone", dir.Path("dangling").c_str());
    names.push_back(dir.Path("dangling"));
  }

  std::vector<std::string_view> Views() const {
    return std::vector<std::string_view>(names.begin(), names.end());
  }

  TempDir dir;
  std::vector<std::string> names;
};

void ExpectSame(const FileLookup& ahead, const FileLookup& now, const std::string& name) {
  EXPECT_EQ(ahead.result, now.result) << name;
  EXPECT_EQ(ahead.stamp, now.stamp) << name;
  EXPECT_EQ(ahead.fine_time, now.fine_time) << name;
  EXPECT_EQ(ahead.failure, now.failure) << name;
}

TEST(LookupsAheadTest, AnswerAsTheLookupsWould) {
  Project project;
  SystemParts ahead;
  SystemParts plain;
  ahead.files.LookAhead(project.Views());
  // Every other depfile passed over, as for modules whose source is newer.
  for (std::size_t i = 0; i < project.names.size(); ++i) {
    if (i % 6 == 5) continue;
    const std::string& name = project.names[i];
    ExpectSame(ahead.files.FindEntry(name), plain.files.FindEntry(name), name);
  }
}

// A command may change any file: after one, every answer is the disk's.
TEST(LookupsAheadTest, CountForNothingOnceACommandHasRun) {
  Project project;
  SystemParts platform;
  platform.files.LookAhead(project.Views());
  SetModificationTime(project.names[0], 2000000000);
  ASSERT_TRUE(platform.commands.RunCommand("true", {}).Succeeded());

  SystemParts fresh;
  ExpectSame(platform.files.FindEntry(project.names[0]), fresh.files.FindEntry(project.names[0]),
             project.names[0]);
}

TEST(LookupsAheadTest, CountForNothingOnceVelmHasWrittenAFile) {
  Project project;
  SystemParts platform;
  platform.files.LookAhead(project.Views());
  SetModificationTime(project.names[0], 2000000000);
  ASSERT_TRUE(
      platform.files
          .WriteFileAtomically(project.dir.Path(".velm_log"), "x", Files::LinkAtName::kRefused)
          .ok());

  SystemParts fresh;
  ExpectSame(platform.files.FindEntry(project.names[0]), fresh.files.FindEntry(project.names[0]),
             project.names[0]);
}

// The signals a thread holds back, from the kernel's account of it.
std::uint64_t BlockedSignals(const std::string& task) {
  std::ifstream status("/proc/self/task/" + task + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigBlk:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
  }
  return 0;
}

TEST(LookupsAheadTest, HelperThreadsHoldEverySignalBack) {
  Project project;
  SystemParts platform;
  platform.files.LookAhead(project.Views());

  std::vector<std::string> helpers;
  DIR* tasks = opendir("/proc/self/task");
  ASSERT_NE(tasks, nullptr);
  while (const dirent* task = readdir(tasks)) {
    const std::string id = task->d_name;
    if (id != "." && id != ".." && id != std::to_string(getpid())) helpers.push_back(id);
  }
  closedir(tasks);
  if (sysconf(_SC_NPROCESSORS_ONLN) < 2) GTEST_SKIP() << "one core: no helper is started";
  ASSERT_FALSE(helpers.empty());
  for (const std::string& helper : helpers) {
    const std::uint64_t blocked = BlockedSignals(helper);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGPIPE, SIGALRM}) {
      EXPECT_NE(blocked & (std::uint64_t{1} << (signal - 1)), 0u)
          << "helper " << helper << " takes signal " << signal;
    }
  }
}

// A file system that takes 20 ms a lookup (a slow network share): the
// lookups ahead of a large project take seconds, and a signal that comes
// meanwhile must not wait for them.
// The pipe the first lookup tells the test on; the helper threads race to
// be that first.
std::atomic<int> look_ahead_started{-1};

int SlowStat(const char* path, struct stat* status) {
  if (const int notice = look_ahead_started.exchange(-1); notice >= 0) {
    const char started = 's';
    ::write(notice, &started, 1);
    close(notice);
  }
  const timespec pause{0, 20 * 1000 * 1000};
  nanosleep(&pause, nullptr);
  return ::stat(path, status);
}

struct SignalCase {
  const char* label;
  int signal;
};

class SignalDuringLookAheadTest : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalDuringLookAheadTest, ActsWithinATenthOfASecond) {
  const int signal_number = GetParam().signal;
  Project project;
  int started[2];
  ASSERT_EQ(pipe(started), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(started[0]);
    signal(signal_number, SIG_DFL);  // as a run started from a shell has it
    look_ahead_started = started[1];
    SystemParts platform;
    system_calls.stat = SlowStat;
    platform.files.LookAhead(project.Views());
    _exit(0);  // the lookups ended before the signal acted
  }
  close(started[1]);
  char byte = 0;
  ASSERT_EQ(read(started[0], &byte, 1), 1) << "no lookup ahead was made";
  close(started[0]);
  // Well inside the lookups, which take seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));

  const auto sent = std::chrono::steady_clock::now();
  kill(child, signal_number);
  int status = 0;
  waitpid(child, &status, 0);
  const auto waited = std::chrono::steady_clock::now() - sent;

  ASSERT_TRUE(WIFSIGNALED(status)) << "the lookups ran to their end first";
  EXPECT_EQ(WTERMSIG(status), signal_number);
  EXPECT_LT(waited, std::chrono::milliseconds(100));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringLookAheadTest,
                         testing::Values(SignalCase{"Interrupt", SIGINT},
                                         SignalCase{"Term", SIGTERM}),
                         test_support::CaseName());

}  // namespace
}  // namespace velm
