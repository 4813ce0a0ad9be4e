#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace velm::terminal_tests {

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  int* receive() { return &fd_; }
  // Hands the descriptor on: it is no longer closed here.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

void SetLocalModes(int slave, tcflag_t on, tcflag_t off) {
  termios modes{};
  Check(tcgetattr(slave, &modes) == 0, "tcgetattr");
  modes.c_lflag |= on;
  modes.c_lflag &= ~off;
  Check(tcsetattr(slave, TCSANOW, &modes) == 0, "tcsetattr");
}

// The bytes are put in as if typed on the keyboard. The terminal hands them
// to its input queue asynchronously, so this waits until they are all there:
// otherwise velm could look for a key before it arrived. Only a
// non-canonical queue counts bytes of an unfinished line, hence the switch.
void TypeAhead(int master, int slave, const std::string& keys) {
  if (keys.empty()) return;
  SetLocalModes(slave, 0, ICANON);
  Check(write(master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size()),
        "write to the terminal");
  const Deadline deadline = RunDeadline();
  int queued = 0;
  while (ioctl(slave, FIONREAD, &queued) == 0 && queued < static_cast<int>(keys.size())) {
    if (std::chrono::steady_clock::now() >= deadline) {
      throw std::runtime_error("typed-ahead keys never reached the terminal");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  SetLocalModes(slave, ICANON, 0);
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace

bool TerminalControl::WaitForOutput(std::string_view text) {
  char buffer[4096];
  while (output_.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline_ - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{master_, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) {
      output_.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      return false;
    }
  }
  return true;
}

void TerminalControl::Type(std::string_view keys) {
  Check(write(master_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size()),
        "write to the terminal");
}

bool TerminalControl::WaitUntilTypedIsRead() {
  // The terminal side, opened anew: the test's own went to velm.
  FileDescriptor side(open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC));
  Check(side.get() >= 0, "open the terminal side");
  // The typed bytes reach the input queue a moment after the write.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return WaitUntil([&side] {
    int queued = 0;
    return ioctl(side.get(), FIONREAD, &queued) == 0 && queued == 0;
  });
}

void TerminalControl::Signal(int signal) const { kill(program_, signal); }

bool TerminalControl::WaitUntil(const std::function<bool()>& condition) {
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline_) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

namespace {

RunResult RunUnderTerminal(const RunOptions& options,
                           const std::function<void(TerminalControl&)>* act) {
  winsize window{};
  window.ws_row = kTerminalRows;
  window.ws_col = static_cast<unsigned short>(options.columns);
  FileDescriptor master;
  FileDescriptor slave;
  Check(openpty(master.receive(), slave.receive(), nullptr, nullptr, &window) == 0, "openpty");
  Check(fcntl(master.get(), F_SETFD, FD_CLOEXEC) == 0, "fcntl");
  if (!options.echo) SetLocalModes(slave.get(), 0, ECHO);
  TypeAhead(master.get(), slave.get(), options.typed_ahead);
  if (act != nullptr) SetLocalModes(slave.get(), TOSTOP, ICANON);
  // Asked of the master: the terminal side may be hung up once velm ends.
  termios before{};
  Check(tcgetattr(master.get(), &before) == 0, "tcgetattr");

  // A session of its own with the terminal as controlling terminal, so velm
  // runs in the foreground process group as from a shell.
  test_support::Launch launch = VelmLaunch(options);
  launch.terminal_master = master.get();
  launch.terminal_side = slave.release();
  pid_t velm = 0;
  const Deadline deadline = RunDeadline();
  if (act != nullptr) {
    launch.while_running = [&](pid_t program, std::string& output) {
      velm = program;
      TerminalControl control(master.get(), deadline, output, program);
      (*act)(control);
    };
  }
  RunResult result = ResultOf(test_support::RunProcess(launch));
  result.process_id = velm;
  termios after{};
  Check(tcgetattr(master.get(), &after) == 0, "tcgetattr");
  result.modes_kept = SameModes(before, after);
  return result;
}

}  // namespace

RunResult RunInTerminal(const RunOptions& options) { return RunUnderTerminal(options, nullptr); }

RunResult RunInTerminal(const RunOptions& options,
                        const std::function<void(TerminalControl&)>& act) {
  return RunUnderTerminal(options, &act);
}

}  // namespace velm::terminal_tests
