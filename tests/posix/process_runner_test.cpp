// The process runner every suite runs its programs with: what it captures,
// and that a deadline ends the program with everything it started, so that
// a hanging run fails its test instead of outliving it.

#include "common/process_runner.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "common/files.h"
#include "common/temp_dir.h"

namespace velm::test_support {
namespace {

Launch Shell(const std::string& script) {
  Launch launch;
  launch.file = "/bin/sh";
  launch.argv = {"sh", "-c", script};
  launch.environment = {"PATH=/usr/bin:/bin"};
  return launch;
}

// Whether the process is gone or a zombie no one reaps yet.
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  for (int i = 0; i < 3 && stat >> field; ++i) {
  }
  return !stat || field == "Z";
}

// A killed process ends once the system has dealt with the signal, which
// may be a moment after it was sent.
bool EndsSoon(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Ended(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(ProcessRunner, CapturesOutputInOrderOrApartWithTheExitStatus) {
  const std::string script = "echo out; echo err >&2; echo more; read line; exit 3";
  const ProcessResult together = RunProcess(Shell(script));
  EXPECT_EQ(together.output, "out\nerr\nmore\n");
  EXPECT_EQ(together.ExitStatus(), 3);
  EXPECT_FALSE(together.timed_out);

  Launch apart = Shell(script);
  apart.error_apart = true;
  const ProcessResult separate = RunProcess(apart);
  EXPECT_EQ(separate.output, "out\nmore\n");
  EXPECT_EQ(separate.error_output, "err\n");
}

TEST(ProcessRunner, ReportsTheSignalAndAProgramThatCannotRun) {
  const ProcessResult signalled = RunProcess(Shell("kill -TERM $$"));
  EXPECT_FALSE(signalled.Exited());
  EXPECT_EQ(signalled.Signal(), SIGTERM);

  Launch missing;
  missing.file = "/nonexistent/program";
  missing.argv = {"program"};
  EXPECT_EQ(RunProcess(missing).ExitStatus(), 127);
}

TEST(ProcessRunner, DeadlineEndsTheProgramAndWhatItStarted) {
  TempDir dir;
  Launch launch = Shell("sleep 60 & echo $! > " + dir.Path("started") + "; wait");
  launch.pid_file = dir.Path("program");
  // Time enough, on a loaded machine, to start the shell and its child.
  launch.timeout = std::chrono::seconds(2);

  const ProcessResult ended = RunProcess(launch);

  EXPECT_TRUE(ended.timed_out);
  EXPECT_FALSE(ended.Exited());
  for (const char* file : {"program", "started"}) {
    const std::optional<std::string> pid = ReadFile(dir.Path(file));
    ASSERT_TRUE(pid.has_value()) << file;
    EXPECT_TRUE(EndsSoon(std::stoi(*pid))) << file << " still runs";
  }
}

}  // namespace
}  // namespace velm::test_support
