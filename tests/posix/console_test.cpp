// The console on real terminals and pipes: the keyboard poll, escape
// sequences, and plain output in order around a command.

#include "platform/system_parts.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/child_status.h"
#include "platform/posix/key_poll.h"
#include "platform/system.h"
#include "posix/posix_test_support.h"

namespace velm {
namespace {

using Kind = CommandOutcome::Kind;

// Plain mode on a pipe: the screen writes nothing, text at the cursor is
// plain, and what velm wrote comes before the command's output.
TEST(PlainConsole, OutputKeepsItsOrderAroundACommand) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  pid_t child = fork();
  if (child == 0) {
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    System platform(0, nullptr);
    platform.console().ClearScreen();
    platform.console().ScreenWrite(1, 1, 112, "banner");
    platform.console().SetCursor(6, 1);
    platform.console().WriteBytes("before\r\n");
    platform.console().WriteAtCursor("Linking:  ", 15);
    platform.commands().RunCommand("echo after", {});
    platform.console().WriteBytes("end");
    platform.Exit(ExitStatus::kFailure);
  }
  close(pipe_fds[1]);
  std::string received;
  char chunk[256];
  ssize_t got;
  while ((got = read(pipe_fds[0], chunk, sizeof chunk)) > 0) {
    received.append(chunk, static_cast<std::size_t>(got));
  }
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);

  EXPECT_EQ(received, "before\r\nLinking:  after\nend");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// A pseudo-terminal whose input the test types; the slave side is polled.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      ADD_FAILURE() << "no pseudo-terminal";
      return;
    }
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    // Non-canonical already, so the test can see when typed bytes arrived.
    termios modes{};
    tcgetattr(slave_, &modes);
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    tcsetattr(slave_, TCSANOW, &modes);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }

  void Type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    for (int waited = 0; waited < 2000; ++waited) {
      int waiting = 0;
      ioctl(slave_, FIONREAD, &waiting);
      if (waiting >= static_cast<int>(keys.size())) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "typed keys did not arrive";
  }

  // What was written to the terminal, once the writer is done.
  std::string Output() {
    std::string output;
    pollfd ready{master_, POLLIN, 0};
    char chunk[512];
    while (poll(&ready, 1, 200) == 1) {
      ssize_t got = read(master_, chunk, sizeof chunk);
      if (got <= 0) break;
      output.append(chunk, static_cast<std::size_t>(got));
    }
    return output;
  }

  void SetSize(unsigned short rows, unsigned short columns) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    ioctl(slave_, TIOCSWINSZ, &size);
  }

  int slave() const { return slave_; }

 private:
  int master_ = -1;
  int slave_ = -1;
};

TEST(KeyPoll, TakesOneKeyAndWholeEscapeSequences) {
  struct {
    const char* typed;
    std::vector<int> polls;  // the values of successive polls; < 0: any negative
  } const cases[] = {
      {"", {0}},
      {"a", {'a', 0}},
      {"\x1b", {27, 0}},
      {"a\x1b", {'a', 27, 0}},
      {"\x1b[A", {-1, 0}},    // cursor up
      {"\x1b[15~", {-1, 0}},  // F5
      {"\x1bOP", {-1, 0}},    // F1
      {"\x1b\x1b", {27, 0}},  // Escape twice is Escape
      {"\x1b[Bx", {-1, 'x', 0}},
      {"\x1b[[A", {-1, 0}},  // F1 on the Linux console
      {"\x1b\r", {27, 0}},   // Escape, then Enter typed ahead
      {"\x1bq", {27, 0}},
  };
  for (const auto& c : cases) {
    PseudoTerminal terminal;
    terminal.Type(c.typed);
    termios before{};
    tcgetattr(terminal.slave(), &before);
    for (int expected : c.polls) {
      int key = PollKey(terminal.slave());
      if (expected < 0) {
        EXPECT_LT(key, 0) << "typed " << testing::PrintToString(c.typed);
      } else {
        EXPECT_EQ(key, expected) << "typed " << testing::PrintToString(c.typed);
      }
    }
    termios after{};
    tcgetattr(terminal.slave(), &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << "modes not restored";
  }
}

// The console on a real terminal: escape sequences, the terminal's row
// count, UTF-8 line drawing, and plain text in between, in order.
TEST(TerminalConsole, DrawsWithEscapeSequences) {
  PseudoTerminal terminal;
  terminal.SetSize(30, 100);
  int status = StatusOfChild([&] {
    setenv("TERM", "xterm", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    unsetenv("NO_COLOR");
    dup2(terminal.slave(), STDOUT_FILENO);
    System platform(0, nullptr);
    platform.console().ClearScreen();
    platform.console().ScreenWrite(30, 80, 7, "\xC4\xC4");
    platform.console().ScreenWrite(31, 1, 112, "below the screen");
    platform.console().SetCursor(6, 1);
    platform.console().WriteBytes("ok");
    platform.console().WriteAtCursor("Hi", 15);
    platform.Exit(ExitStatus::kSuccess);
  });
  ASSERT_TRUE(WIFEXITED(status));

  EXPECT_EQ(terminal.Output(),
            "\x1b[0m\x1b[2J\x1b[H"
            "\x1b"
            "7\x1b[0m\x1b[30;80H\xE2\x94\x80\x1b[0m\x1b"
            "8"
            "\x1b[6;1Hok\x1b[0;1;97;40mHi\x1b[0m");
}

TEST(KeyPoll, ReadsNothingWhenInputIsNotATerminal) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  ASSERT_EQ(write(pipe_fds[1], "\x1b", 1), 1);
  EXPECT_EQ(PollKey(pipe_fds[0]), 0);
  char left = 0;
  EXPECT_EQ(read(pipe_fds[0], &left, 1), 1);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

}  // namespace
}  // namespace velm
