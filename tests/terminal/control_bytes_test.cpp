// A name that holds control bytes, as a depfile may give one: on the
// terminal each shows as its code page 437 glyph, so it neither clears the
// screen nor sets the window's title; to a pipe its bytes go as they are.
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

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(ControlBytes, ShowAsGlyphsOnTheTerminal) {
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
  // Cleared once, by velm's banner screen, which stays.
  EXPECT_EQ(screen.RowText(1), kBannerRow);
  EXPECT_EQ(Occurrences(run.output, "\x1b[2J"), 1);
  EXPECT_EQ(Occurrences(run.output, "\x1b]"), 0)
      << "an operating-system command reached the terminal";
}

TEST(ControlBytes, GoToAPipeAsTheyAre) {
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
