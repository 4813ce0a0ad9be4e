// Two runs of velm in one directory: each linker gets its own run's response
// file, or its run stops with "Cannot write VELM.RSP"; no run deletes the
// other's file; a file left by a killed run is taken over.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/project_fixture_support.h"

namespace velm::e2e {
namespace {

// Programs a, b, ... in one directory: the script a.c names a's linker
// link_a, which leaves a's response file in a.seen. Nothing is compiled.
class ConcurrentRunsTest : public ::testing::Test {
 protected:
  ConcurrentRunsTest() : directory_(root_.Path("project")) {
    UseUtcLocalTime();
    MakeDirectory(directory_);
  }

  std::string InDirectory(const std::string& name) const { return directory_ + "/" + name; }

  // The linker waits for the file NAME.go when told to, so that the test
  // decides what happens while it holds the response file.
  void WriteProgram(const std::string& name, bool linker_waits) {
    WriteFile(InDirectory(name + ".c"), CrLfLines({"int main(void) { return 0; }", "'begin make",
                                                   "'", "'  ./link_" + name, "'  begin c",
                                                   "'    " + name + ".c", "'end make"}));
    std::string linker = "#!/bin/sh\n: > " + name + ".started\n";
    if (linker_waits) {
      linker += "i=0\nwhile [ ! -e " + name + ".go ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n";
    }
    linker += "cp \"${1#@}\" " + name + ".seen\n";
    const std::string path = InDirectory("link_" + name);
    WriteFile(path, linker);
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
  }

  static std::string ResponseFileOf(const std::string& name) {
    return CrLfLines({name + ".OBJ", name + ".EXE ", ";"});
  }

  RunResult Make(const std::string& name, const std::string& pid_file = "") const {
    return RunProgram(VELM_BINARY, {.arguments = {name + ".c", "/F"},
                                    .working_directory = directory_,
                                    .environment = {"PATH=/usr/bin:/bin", "TZ=UTC"},
                                    .timeout_seconds = 60,
                                    .pid_file = pid_file});
  }

  // Waits for a file the tools create; false when it does not come.
  bool AwaitFile(const std::string& name) const {
    for (int i = 0; i < 6000 && !EntryExists(InDirectory(name)); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return EntryExists(InDirectory(name));
  }

  TempDir root_;
  const std::string directory_;
};

const std::string kLinkCompleted = " Linking:  Press CTRL-C to abort.\r\n" + kCompletionReport;

TEST_F(ConcurrentRunsTest, SecondRunStopsWhileTheFirstLinkerHoldsTheFile) {
  WriteProgram("a", true);
  WriteProgram("b", false);
  RunResult first;
  std::thread first_run([&] { first = Make("a"); });
  ASSERT_TRUE(AwaitFile("a.started"));

  const RunResult second = Make("b");
  WriteFile(InDirectory("a.go"), "");
  first_run.join();

  EXPECT_EQ(second.output, FatalStopLine("Cannot write VELM.RSP"));
  EXPECT_EQ(Ending(second), "exit 1");
  EXPECT_FALSE(EntryExists(InDirectory("b.started"))) << "b's linker ran";
  EXPECT_EQ(WithSecondsMasked(first.output), kLinkCompleted);
  EXPECT_EQ(Ending(first), "exit 0");
  EXPECT_EQ(ReadFile(InDirectory("a.seen")), ResponseFileOf("a"));
  EXPECT_FALSE(EntryExists(InDirectory("VELM.RSP")));
}

// Many runs at once, in whatever order the machine runs them.
TEST_F(ConcurrentRunsTest, EveryLinkerGetsItsOwnFileOrItsRunStops) {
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
    if (results[i].output == FatalStopLine("Cannot write VELM.RSP")) {
      EXPECT_EQ(Ending(results[i]), "exit 1");
      EXPECT_FALSE(EntryExists(InDirectory(names[i] + ".started")));
    } else {
      EXPECT_EQ(WithSecondsMasked(results[i].output), kLinkCompleted);
      EXPECT_EQ(Ending(results[i]), "exit 0");
      EXPECT_EQ(ReadFile(InDirectory(names[i] + ".seen")), ResponseFileOf(names[i]));
    }
  }
  EXPECT_FALSE(EntryExists(InDirectory("VELM.RSP")));
}

TEST_F(ConcurrentRunsTest, FileOfAKilledRunIsTakenOver) {
  WriteProgram("a", false);
  WriteProgram("b", false);
  // a's linker kills velm outright: nothing can delete the file then.
  const std::string pid_file = root_.Path("velm.pid");
  WriteFile(InDirectory("link_a"),
            "#!/bin/sh\ncp \"${1#@}\" a.seen\nkill -KILL \"$(cat '" + pid_file + "')\"\n");

  const RunResult killed = Make("a", pid_file);
  ASSERT_EQ(Ending(killed), "signal " + std::to_string(SIGKILL));
  ASSERT_EQ(ReadFile(InDirectory("VELM.RSP")), ResponseFileOf("a"));

  const RunResult next = Make("b");
  EXPECT_EQ(WithSecondsMasked(next.output), kLinkCompleted);
  EXPECT_EQ(Ending(next), "exit 0");
  EXPECT_EQ(ReadFile(InDirectory("b.seen")), ResponseFileOf("b"));
  EXPECT_FALSE(EntryExists(InDirectory("VELM.RSP")));
}

}  // namespace
}  // namespace velm::e2e
