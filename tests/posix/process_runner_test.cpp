// The process runner every suite runs its programs with: what it captures,
// and that a deadline ends the program with everything it started, so that
// a hanging run fails its test instead of outliving it.

#include "common/process_runner.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <fstream>
#include <string>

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

// Whether the process is gone; a zombie no one reaps counts as gone.
bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  for (int i = 0; i < 3 && stat >> field; ++i) {
  }
  return !stat || field == "Z";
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
  launch.timeout = std::chrono::milliseconds(300);

  const ProcessResult ended = RunProcess(launch);

  EXPECT_TRUE(ended.timed_out);
  EXPECT_FALSE(ended.Exited());
  for (const char* file : {"program", "started"}) {
    const std::optional<std::string> pid = ReadFile(dir.Path(file));
    ASSERT_TRUE(pid.has_value()) << file;
    EXPECT_TRUE(Gone(std::stoi(*pid))) << file << " still runs";
  }
}

}  // namespace
}  // namespace velm::test_support
