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
#include "screen_expectations.h"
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

// Six modules of long names, every compile waiting until the test lets it
// go on (20 seconds at most).
constexpr char kLongNamesScript[] =
    "'begin make\n"
    "'  ./waitcc.sh\n"
    "'  ./fakelink.sh\n"
    "'  begin BAS\n"
    "'    MAINPROG\n"
    "'    A_MODULE_OF_A_RATHER_LONG_NAME_1\n"
    "'    A_MODULE_OF_A_RATHER_LONG_NAME_2\n"
    "'    A_MODULE_OF_A_RATHER_LONG_NAME_3\n"
    "'    A_MODULE_OF_A_RATHER_LONG_NAME_4\n"
    "'    A_MODULE_OF_A_RATHER_LONG_NAME_5\n"
    "'end make\n";
constexpr char kWaitingCompiler[] =
    "#!/bin/sh\n"
    "tries=0\n"
    "while [ ! -e go ] && [ $tries -lt 1000 ]; do sleep 0.02; tries=$((tries + 1)); done\n"
    ": > \"$2\"\n";

// The first line drawn counts the script's six modules, though only five
// are decided by then, and it takes the terminal's whole row but its last
// column, beyond the 80 columns of the screen.
TEST(ProgressLineUnderATerminal, CountsTheScriptsModulesAndTakesTheTerminalsWidth) {
  constexpr int kColumns = 100;
  ScratchDir dir;
  dir.Write("MAINPROG.BAS", kLongNamesScript);
  for (int i = 1; i <= 5; ++i) {
    dir.Write("A_MODULE_OF_A_RATHER_LONG_NAME_" + std::to_string(i) + ".BAS", "");
  }
  dir.WriteExecutable("waitcc.sh", kWaitingCompiler);
  dir.WriteExecutable("fakelink.sh", kFakeLinker);
  // Cut after 99 columns, in the third source's name.
  const std::string line =
      "[0/6] 4 running: MAINPROG.BAS A_MODULE_OF_A_RATHER_LONG_NAME_1.BAS "
      "A_MODULE_OF_A_RATHER_LONG_NAME_2";
  ASSERT_EQ(line.size(), static_cast<std::size_t>(kColumns - 1));
  std::string until_drawn;
  RunOptions options{{"mainprog", "/J4"}, dir.path(), {}, ""};
  options.columns = kColumns;
  RunResult run = RunInTerminal(options, [&](TerminalControl& terminal) {
    // Drawn as the fifth compile waits for a slot, the rest of the row
    // cleared behind it.
    terminal.WaitForOutput("LONG_NAME_2\x1b[K");
    until_drawn = terminal.Output();
    dir.Write("go", "");
  });
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);

  const std::string::size_type first = until_drawn.find(" running: ");
  ASSERT_NE(first, std::string::npos) << "no progress line was drawn";
  const std::string::size_type begins = until_drawn.rfind('[', first);
  EXPECT_EQ(until_drawn.substr(begins, until_drawn.find("\x1b[K", first) - begins), line)
      << "the first line drawn";
  TerminalScreen screen(kTerminalRows, kColumns);
  screen.Feed(until_drawn);
  const int row = FindRowStarting(screen, "[0/6]");
  ASSERT_NE(row, 0);
  EXPECT_EQ(screen.RowText(row), line + " ");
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
