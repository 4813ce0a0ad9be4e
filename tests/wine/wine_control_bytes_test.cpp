// velm.exe under Wine: a name with control bytes shows as glyphs in the
// console's cells, so it neither clears the screen nor sets the title; to a
// pipe its bytes go as they are.
#include <gtest/gtest.h>

#include <string>

#include "hostile_name_project.h"
#include "piped_run.h"
#include "pty_session.h"
#include "scratch_dir.h"
#include "screen_expectations.h"
#include "terminal_screen.h"

namespace velm::terminal_tests {
namespace {

TEST(WineControlBytes, ShowAsGlyphsInTheConsole) {
  ScratchDir dir;
  WriteHostileNameProject(dir);

  const RunResult run = RunInTerminal({{"main.c", "/2/N"}, dir.path(), {}, ""});
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  TerminalScreen screen(kTerminalRows, kTerminalColumns);
  screen.Feed(run.output);

  const int reason = FindRowStarting(screen, "Reason:");
  ASSERT_GT(reason, 0) << run.output;
  std::string shown = screen.RowText(reason);
  shown.erase(shown.find_last_not_of(' ') + 1);
  EXPECT_EQ(shown, kShownReason);
  EXPECT_EQ(screen.RowText(1), kBannerRow) << "the screen was cleared";
  EXPECT_EQ(run.output.find("TITLE\a"), std::string::npos) << "the title was set";
}

TEST(WineControlBytes, GoToAPipeAsTheyAre) {
  ScratchDir dir;
  WriteHostileNameProject(dir);

  const RunResult run = RunWithPipedOutput({{"main.c", "/2/N"}, dir.path(), {}, ""});
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.output.find(std::string("\r\nReason:  ") + kHostileHeader + " does not exist.\r\n"),
            std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace velm::terminal_tests
