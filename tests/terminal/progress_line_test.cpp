// The progress line of compiles that run beside each other, under a real
// terminal: it stands where the next block will begin while velm waits for
// it, says "stopping" once Escape has stopped new starts, and leaves no
// trace: the screen at the end is the screen of the same run one compile
// after another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "make_scripts.h"
#include "pty_session.h"
#include "scratch_dir.h"
#include "terminal_screen.h"

namespace velm::terminal_tests {
namespace {

// Called as "./fakecc.sh SOURCE, OBJECT ;". MAIN waits until the test lets
// it go on (20 seconds at most); the others are done at once.
constexpr char kSlowMainCompiler[] =
    "#!/bin/sh\n"
    "if [ \"$1\" = MAIN.BAS, ]; then\n"
    "  tries=0\n"
    "  while [ ! -e go ] && [ $tries -lt 1000 ]; do sleep 0.02; tries=$((tries + 1)); done\n"
    "fi\n"
    "echo \"compiled $1\"\n"
    ": > \"$2\"\n";

struct Project {
  Project() {
    dir.Write("MAIN.BAS", kThreeModuleScript);
    dir.Write("UTIL.BAS", "");
    dir.Write("MORE.BAS", "");
    dir.WriteExecutable("fakecc.sh", kSlowMainCompiler);
    dir.WriteExecutable("fakelink.sh", kFakeLinker);
  }
  ScratchDir dir;
};

std::vector<std::string> Rows(const std::string& output) {
  TerminalScreen screen(kTerminalRows, kTerminalColumns);
  screen.Feed(output);
  std::vector<std::string> rows;
  for (int row = 1; row <= kTerminalRows; ++row) rows.push_back(screen.RowText(row));
  rows.push_back("cursor " + std::to_string(screen.CursorRow()) + "," +
                 std::to_string(screen.CursorColumn()));
  return rows;
}

// The seconds of the report can differ between two runs.
std::vector<std::string> WithoutReport(std::vector<std::string> rows) {
  for (std::string& row : rows) {
    if (row.rfind(" Make completed:  ", 0) == 0) row = " Make completed:  # seconds.";
  }
  return rows;
}

TEST(ProgressLineUnderATerminal, StandsWhileWaitingAndLeavesTheScreenAsWithoutIt) {
  Project parallel;
  RunResult run =
      RunInTerminal({{"main", "/J2"}, parallel.dir.path(), {}, ""}, [&](TerminalControl& terminal) {
        // MORE and UTIL have finished; MAIN's block, the next to print,
        // waits for MAIN.
        ASSERT_TRUE(terminal.WaitForOutput("[2/3] 1 running: MAIN.BAS"));
        parallel.dir.Write("go", "");
      });
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);

  Project sequential;
  sequential.dir.Write("go", "");
  const RunResult alone = RunInTerminal({{"main"}, sequential.dir.path(), {}, ""});
  ASSERT_FALSE(alone.timed_out);

  EXPECT_EQ(WithoutReport(Rows(run.output)), WithoutReport(Rows(alone.output)));
}

TEST(ProgressLineUnderATerminal, SaysStoppingOnceEscapeStopsNewStarts) {
  Project project;
  RunResult run =
      RunInTerminal({{"main", "/J2"}, project.dir.path(), {}, ""}, [&](TerminalControl& terminal) {
        ASSERT_TRUE(terminal.WaitForOutput("1 running: MAIN.BAS"));
        terminal.Type("\x1b");
        ASSERT_TRUE(terminal.WaitForOutput("stopping: waiting for 1 running compile: MAIN.BAS"));
        project.dir.Write("go", "");
      });
  ASSERT_FALSE(run.timed_out);

  EXPECT_EQ(run.exit_status, 1);
  const std::vector<std::string> rows = Rows(run.output);
  for (const std::string& row : rows) {
    EXPECT_EQ(row.find("running"), std::string::npos) << "a progress line was left: " << row;
  }
  bool stopped = false;
  for (const std::string& row : rows) stopped = stopped || row.rfind(" ESC pressed.", 0) == 0;
  EXPECT_TRUE(stopped);
}

}  // namespace
}  // namespace velm::terminal_tests
