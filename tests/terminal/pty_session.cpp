#include "pty_session.h"

#include <fcntl.h>
#include <pty.h>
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
  if (!ok)
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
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
  Check(write(master, keys.data(), keys.size()) ==
            static_cast<ssize_t>(keys.size()),
        "write to the terminal");
  const Deadline deadline = RunDeadline();
  int queued = 0;
  while (ioctl(slave, FIONREAD, &queued) == 0 &&
         queued < static_cast<int>(keys.size())) {
    if (std::chrono::steady_clock::now() >= deadline) {
      throw std::runtime_error("typed-ahead keys never reached the terminal");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  SetLocalModes(slave, ICANON, 0);
}

}  // namespace

RunResult RunInTerminal(const RunOptions& options) {
  winsize window{};
  window.ws_row = kTerminalRows;
  window.ws_col = kTerminalColumns;
  FileDescriptor master;
  FileDescriptor slave;
  Check(openpty(master.receive(), slave.receive(), nullptr, nullptr, &window) ==
            0,
        "openpty");
  Check(fcntl(master.get(), F_SETFD, FD_CLOEXEC) == 0, "fcntl");
  SetLocalModes(slave.get(), 0, ECHO);
  TypeAhead(master.get(), slave.get(), options.typed_ahead);

  // A session of its own with the terminal as controlling terminal, so velm
  // runs in the foreground process group as from a shell.
  test_support::Launch launch = VelmLaunch(options);
  launch.terminal_master = master.get();
  launch.terminal_side = slave.release();
  return ResultOf(test_support::RunProcess(launch));
}

}  // namespace velm::terminal_tests
