// Ctrl-C on a console under Wine, with the platform run by the test helper
// under a pseudo-terminal: the response file goes when Ctrl-C ends velm, a
// command velm waits for takes Ctrl-C for itself, and velm survives a Ctrl-C
// while started commands run and knows of it. Wine 8 ends a process by
// Ctrl-C with exit status 0, not STATUS_CONTROL_C_EXIT, and lets a new
// process group ignore Ctrl-Break as well, so these look at what survives,
// not at statuses, nor at the Ctrl-Break velm passes on.

#include <gtest/gtest.h>

#include <string>

#include "pty_session.h"
#include "scratch_dir.h"

namespace velm::terminal_tests {
namespace {

// The helper's status when Ctrl-C did not end it.
constexpr int kNotEnded = 3;

RunResult RunHelper(const ScratchDir& dir, const char* mode) {
  return RunInTerminal({{VELM_TEST_HELPER, mode}, dir.path(), {}, "", WINE});
}

TEST(WineCtrlC, EndsVelmAndDeletesTheResponseFileWhenNoCommandRuns) {
  ScratchDir dir;

  const RunResult run = RunHelper(dir, "ctrl-c-while-writing");

  ASSERT_FALSE(run.timed_out);
  EXPECT_NE(run.exit_status, kNotEnded) << run.output;
  EXPECT_FALSE(dir.Exists("VELM.RSP"));
}

TEST(WineCtrlC, IsTheCommandsWhileVelmWaitsForIt) {
  ScratchDir dir;

  const RunResult run = RunHelper(dir, "ctrl-c-during-command");

  ASSERT_FALSE(run.timed_out);
  EXPECT_NE(run.output.find("velm survived, VELM.RSP kept"), std::string::npos) << run.output;
  // So the run that stops with "CTRL-C pressed" ends as a Ctrl-C ends it.
  EXPECT_NE(run.output.find("interrupt received: yes"), std::string::npos) << run.output;
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_FALSE(dir.Exists("VELM.RSP"));
}

TEST(WineCtrlC, LeavesVelmRunningWithStartedCommands) {
  ScratchDir dir;

  const RunResult run = RunHelper(dir, "ctrl-c-to-started-commands");

  ASSERT_FALSE(run.timed_out);
  EXPECT_NE(run.output.find("finished 2, interrupt received: yes"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.exit_status, 0);
}

}  // namespace
}  // namespace velm::terminal_tests
