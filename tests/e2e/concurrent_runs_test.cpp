// Two runs of velm in one directory: the second waits until the first has
// ended, so each linker gets its own run's response file and no run deletes
// the other's; a file left by a killed run is taken over.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/labelled_cases.h"
#include "e2e/e2e_support.h"
#include "e2e/project_fixture_support.h"

namespace velm::e2e {
namespace {

// Programs a, b, ... in one directory: the script a.c names a's linker
// link_a, which leaves a's response file in a.seen. Nothing is compiled.
class ConcurrentRunsTest : public ::testing::Test, public ProjectFolder {
 protected:
  // The linker waits for the file NAME.go when told to, so that the test
  // decides what happens while it holds the response file.
  void WriteProgram(const std::string& name, bool linker_waits) {
    WriteFile(InProject(name + ".c"),
              CrLfLines({"int main(void) { return 0; }", "'begin make", "'", "'  ./link_" + name,
                         "'  begin c", "'    " + name + ".c", "'end make"}));
    std::string linker = "#!/bin/sh\n: > " + name + ".started\n";
    if (linker_waits) {
      linker += "i=0\nwhile [ ! -e " + name +
                ".go ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n";
    }
    linker += "cp \"${1#@}\" " + name + ".seen\n";
    const std::string path = InProject("link_" + name);
    WriteFile(path, linker);
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
  }

  static std::string ResponseFileOf(const std::string& name) {
    return CrLfLines({name + ".OBJ", name + ".EXE ", ";"});
  }

  RunResult Make(const std::string& name, const std::string& pid_file = "") const {
    return RunVelm({name + ".c", "/F"}, 60, pid_file);
  }

  // Waits for a file the tools create; false when it does not come.
  bool AwaitFile(const std::string& name) const {
    for (int i = 0; i < 6000 && !EntryExists(InProject(name)); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return EntryExists(InProject(name));
  }

  // Waits until the velm whose process id the file holds has the project
  // directory open, as it has from its first try of the folder's lock on;
  // false when that does not come.
  bool AwaitFolderLockTried(const std::string& pid_file) const {
    namespace fs = std::filesystem;
    for (int i = 0; i < 6000; ++i) {
      const std::optional<std::string> written = ReadFile(pid_file);
      const std::string pid = written ? written->substr(0, written->find('\n')) : "";
      std::error_code error;
      if (!pid.empty()) {
        for (const fs::directory_entry& fd :
             fs::directory_iterator("/proc/" + pid + "/fd", error)) {
          if (fs::read_symlink(fd.path(), error) == fs::path(project_)) return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

const std::string kLinkCompleted = LinkBlock() + kCompletionReport;
const std::string kWaiting = "Waiting for another velm run in this folder\r\n";

TEST_F(ConcurrentRunsTest, SecondRunWaitsUntilTheFirstHasEnded) {
  WriteProgram("a", true);
  WriteProgram("b", false);
  RunResult first;
  std::thread first_run([&] { first = Make("a"); });
  ASSERT_TRUE(AwaitFile("a.started"));

  RunResult second;
  const std::string pid_file = root_.Path("second.pid");
  std::thread second_run([&] { second = Make("b", pid_file); });
  ASSERT_TRUE(AwaitFolderLockTried(pid_file));
  // Time enough for a run that did not wait to get to its link.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(EntryExists(InProject("b.started"))) << "b's linker ran beside a's";
  WriteFile(InProject("a.go"), "");
  first_run.join();
  second_run.join();

  EXPECT_EQ(WithSecondsMasked(second.output), kWaiting + kLinkCompleted);
  EXPECT_EQ(Ending(second), "exit 0");
  EXPECT_EQ(ReadFile(InProject("b.seen")), ResponseFileOf("b"));
  EXPECT_EQ(WithSecondsMasked(first.output), kLinkCompleted);
  EXPECT_EQ(Ending(first), "exit 0");
  EXPECT_EQ(ReadFile(InProject("a.seen")), ResponseFileOf("a"));
  EXPECT_FALSE(EntryExists(InProject("VELM.RSP")));
}

// Ctrl-C ends the wait, and velm with it, by SIGINT: a shell that runs the
// waiting velm stops too.
TEST_F(ConcurrentRunsTest, CtrlCEndsTheWaitByItsSignal) {
  WriteProgram("a", true);
  WriteProgram("b", false);
  RunResult first;
  std::thread first_run([&] { first = Make("a"); });
  ASSERT_TRUE(AwaitFile("a.started"));

  RunResult second;
  const std::string pid_file = root_.Path("second.pid");
  std::thread second_run([&] { second = Make("b", pid_file); });
  ASSERT_TRUE(AwaitFolderLockTried(pid_file));
  const std::optional<std::string> pid = ReadFile(pid_file);
  ASSERT_TRUE(pid.has_value());
  kill(std::stoi(*pid), SIGINT);
  second_run.join();
  WriteFile(InProject("a.go"), "");
  first_run.join();

  EXPECT_EQ(Ending(second), "signal " + std::to_string(SIGINT));
  EXPECT_EQ(second.output, kWaiting);
  EXPECT_FALSE(EntryExists(InProject("b.started")));
  EXPECT_EQ(Ending(first), "exit 0");
}

// Many runs at once, in whatever order the machine runs them: one after
// another, each the whole of its own make.
TEST_F(ConcurrentRunsTest, EveryLinkerGetsItsOwnFile) {
  const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f"};
  for (const std::string& name : names) WriteProgram(name, false);
  std::vector<RunResult> results(names.size());
  std::vector<std::thread> runs;
  for (std::size_t i = 0; i < names.size(); ++i) {
    runs.emplace_back([&, i] { results[i] = Make(names[i]); });
  }
  for (std::thread& run : runs) run.join();

  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE("program " + names[i]);
    const std::string output = WithSecondsMasked(results[i].output);
    EXPECT_TRUE(output == kLinkCompleted || output == kWaiting + kLinkCompleted) << output;
    EXPECT_EQ(Ending(results[i]), "exit 0");
    EXPECT_EQ(ReadFile(InProject(names[i] + ".seen")), ResponseFileOf(names[i]));
  }
  EXPECT_FALSE(EntryExists(InProject("VELM.RSP")));
}

TEST_F(ConcurrentRunsTest, FileOfAKilledRunIsTakenOver) {
  WriteProgram("a", false);
  WriteProgram("b", false);
  // a's linker kills velm outright: nothing can delete the file then.
  const std::string pid_file = root_.Path("velm.pid");
  WriteFile(InProject("link_a"),
            "#!/bin/sh\ncp \"${1#@}\" a.seen\nkill -KILL \"$(cat '" + pid_file + "')\"\n");

  const RunResult killed = Make("a", pid_file);
  ASSERT_EQ(Ending(killed), "signal " + std::to_string(SIGKILL));
  ASSERT_EQ(ReadFile(InProject("VELM.RSP")), ResponseFileOf("a"));

  const RunResult next = Make("b");
  EXPECT_EQ(WithSecondsMasked(next.output), kLinkCompleted);
  EXPECT_EQ(Ending(next), "exit 0");
  EXPECT_EQ(ReadFile(InProject("b.seen")), ResponseFileOf("b"));
  EXPECT_FALSE(EntryExists(InProject("VELM.RSP")));
}

// A run that SIGKILL ended leaves its compile running: the next run waits
// for that compile to end, as it waits for another run, before it decides
// anything; a compiler server the compile left behind holds it up no
// longer than the compile itself.
struct KilledRunCase {
  const char* name;
  // Shell text the compiler runs once velm is killed, the object's name in
  // $2.
  std::string after_the_kill;
  std::string object;  // as the linker then finds it
};

class KilledRunTest : public ConcurrentRunsTest,
                      public ::testing::WithParamInterface<KilledRunCase> {};

TEST_P(KilledRunTest, TheNextRunWaitsForItsCompilesOnly) {
  const std::string pid_file = root_.Path("velm.pid");
  WriteProjectFile("a.c",
                   CrLfLines({"int main(void) { return 0; }", "'begin make", "'  ./compile",
                              "'  ./link_a", "'  begin c", "'    a.c", "'  begin o", "'end make"}),
                   "2024-05-10 09:00:00");
  const std::string compiler = InProject("compile");
  WriteFile(compiler, "#!/bin/sh\nprintf part1 > \"$2\"\nkill -KILL \"$(cat '" + pid_file +
                          "')\"\n" + GetParam().after_the_kill);
  ASSERT_EQ(chmod(compiler.c_str(), 0755), 0);
  const std::string linker = InProject("link_a");
  WriteFile(linker, "#!/bin/sh\ncp a.o a.seen\n");
  ASSERT_EQ(chmod(linker.c_str(), 0755), 0);

  // Run beside each other, the compile holds none of velm's own output.
  const RunResult killed = RunVelm({"a.c", "/J"}, 60, pid_file);
  ASSERT_EQ(Ending(killed), "signal " + std::to_string(SIGKILL));
  const RunResult next = RunVelm({"a.c"}, 60);

  EXPECT_EQ(WithSecondsMasked(next.output), kWaiting + kLinkCompleted);
  EXPECT_EQ(Ending(next), "exit 0");
  EXPECT_EQ(ReadFile(InProject("a.seen")), GetParam().object) << "linked a partial object";
  EXPECT_FALSE(EntryExists(InProject(".velm_running")));
  const std::optional<std::string> server = ReadFile(InProject("server.pid"));
  if (server) {
    const int pid = std::stoi(*server);
    EXPECT_EQ(kill(pid, 0), 0) << "the next run waited for the compiler server";
    kill(pid, SIGKILL);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KilledRunTest,
    ::testing::Values(
        // Long enough that the next run, however slow to start on a loaded
        // machine, finds the compile still running.
        KilledRunCase{"ACompileThatGoesOn", "sleep 2\nprintf part2 >> \"$2\"\n", "part1part2"},
        // The server stays in the compile's group with its descriptors.
        KilledRunCase{"ACompileThatLeavesAServer",
                      "sleep 30 &\necho $! > server.pid\nsleep 2\nprintf part2 >> \"$2\"\n",
                      "part1part2"}),
    test_support::CaseName());

}  // namespace
}  // namespace velm::e2e
