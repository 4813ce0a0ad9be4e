#include "platform/posix/key_poll.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/signal_block.h"
#include "platform/posix/system_calls.h"

namespace velm {

namespace {

constexpr unsigned char kEscape = 27;
// Longer sequences than any key sends are not waited for to the end.
constexpr int kLongestSequence = 32;

// The signals that could end or stop velm between the two mode changes.
constexpr int kHeldDuringPoll[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGTSTP};

// Nothing waits when the terminal holds no more bytes (VMIN = VTIME = 0).
bool ReadWaitingByte(int fd, unsigned char& byte) {
  for (;;) {
    ssize_t got = system_calls.read(fd, &byte, 1);
    if (got == 1) return true;
    if (got < 0 && errno == EINTR) continue;
    return false;
  }
}

// The rest of a sequence begun by Escape: CSI (ESC [ parameters, final byte
// 0x40-0x7E; the Linux console's F1 to F5 send ESC [ [ and a letter) or SS3
// (ESC O and one byte). Escape followed by anything else is the Escape key,
// typed ahead of another: the run stops on it, so the other key is not kept.
int ReadEscapeSequence(int fd) {
  unsigned char next = 0;
  if (!ReadWaitingByte(fd, next)) return kEscape;
  if (next == '[') {
    for (int i = 0; i < kLongestSequence; ++i) {
      unsigned char byte = 0;
      if (!ReadWaitingByte(fd, byte)) break;
      if (i == 0 && byte == '[') {
        unsigned char letter = 0;
        return ReadWaitingByte(fd, letter) && letter != 0 ? -letter : -byte;
      }
      if (byte >= 0x40 && byte <= 0x7E) return -byte;
    }
    return -next;
  }
  if (next == 'O') {
    unsigned char key = 0;
    return ReadWaitingByte(fd, key) && key != 0 ? -key : -next;
  }
  return kEscape;
}

int ReadKey(int fd) {
  unsigned char byte = 0;
  if (!ReadWaitingByte(fd, byte)) return 0;
  return byte == kEscape ? ReadEscapeSequence(fd) : byte;
}

}  // namespace

int PollKey(int fd) {
  // Fails on anything but a terminal, before anything is read.
  termios saved{};
  if (system_calls.tcgetattr(fd, &saved) != 0) return 0;
  // Changing the modes of the controlling terminal from the background
  // would stop velm with SIGTTOU; a background run reads no keys.
  pid_t foreground = system_calls.tcgetpgrp(fd);
  if (foreground != -1 && foreground != getpgrp()) return 0;

  termios polling = saved;
  polling.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  polling.c_cc[VMIN] = 0;
  polling.c_cc[VTIME] = 0;

  // Held back so that no signal leaves the terminal without echo.
  SignalBlock block(kHeldDuringPoll);
  if (system_calls.tcsetattr(fd, TCSANOW, &polling) != 0) return 0;
  int key = ReadKey(fd);
  system_calls.tcsetattr(fd, TCSANOW, &saved);
  return key;
}

}  // namespace velm
