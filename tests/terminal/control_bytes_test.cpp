// A name that holds control bytes, as a depfile may give one: on the
// terminal each shows as its code page 437 glyph, so it neither clears the
// screen nor sets the window's title; to a pipe its bytes go as they are.
#include <gtest/gtest.h>

#include <string>

#include "common/files.h"
#include "piped_run.h"
#include "pty_session.h"
#include "scratch_dir.h"
#include "screen_expectations.h"
#include "terminal_screen.h"

namespace velm::terminal_tests {
namespace {

// A header that would set the title and clear the screen, were its name
// sent to the terminal as it is.
constexpr char kHostileHeader[] = "h\x1b]2;TITLE\a\x1b[2J.h";

// The module is up to date by its stamps, and its depfile names the header,
// which does not exist: a dry run gives the header's name as the reason.
void WriteProject(const ScratchDir& dir) {
  dir.Write("main.c",
            "/* BEGIN MAKE\n'  ./fakecc.sh\n'\n'  begin c\n'    main.c -o main.o\n"
            "'  begin o\n'end make\n*/\n");
  dir.Write("main.o", "");
  dir.Write("main.d", std::string("main.o: main.c ") + kHostileHeader + "\n");
  test_support::SetModificationTime(dir.path() + "/main.c", 1704103200);
  test_support::SetModificationTime(dir.path() + "/main.o", 1704106800);
}

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(ControlBytes, ShowAsGlyphsOnTheTerminal) {
  ScratchDir dir;
  WriteProject(dir);

  const RunResult run = RunInTerminal({{"main.c", "/2/N"}, dir.path(), {}, ""});
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  TerminalScreen screen(kTerminalRows, kTerminalColumns);
  screen.Feed(run.output);

  // Escape is U+2190, the bell U+2022.
  const int reason = FindRowStarting(screen, "Reason:");
  ASSERT_GT(reason, 0) << run.output;
  std::string shown = screen.RowText(reason);
  shown.erase(shown.find_last_not_of(' ') + 1);
  EXPECT_EQ(shown, "Reason:  h\u2190]2;TITLE\u2022\u2190[2J.h does not exist.");
  // Cleared once, by velm's banner screen, which stays.
  EXPECT_EQ(screen.RowText(1), kBannerRow);
  EXPECT_EQ(Occurrences(run.output, "\x1b[2J"), 1);
  EXPECT_EQ(Occurrences(run.output, "\x1b]"), 0) << "an operating-system command reached the terminal";
}

TEST(ControlBytes, GoToAPipeAsTheyAre) {
  ScratchDir dir;
  WriteProject(dir);

  const RunResult run = RunWithPipedOutput({{"main.c", "/2/N"}, dir.path(), {}, ""});
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.output.find(std::string("\r\nReason:  ") + kHostileHeader + " does not exist.\r\n"),
            std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace velm::terminal_tests
