#include "platform/parts/keyboard_modes.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>

#include "platform/posix/output_cleanup.h"
#include "platform/posix/signal_block.h"
#include "platform/posix/system_calls.h"

namespace velm {

namespace {

// The signals that end velm at once unless velm has a handler of its own
// for them; SIGTSTP and the rest stop or end it with the modes as they are.
constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Process-wide, not the console's own: the handler of a signal that ends
// velm restores the user's modes through them. Set once, before any handler
// that reads them is installed.
termios user_modes{};
termios run_modes{};
volatile sig_atomic_t taken = 0;

void RestoreAndEnd(int signal) { RemoveOutputAndEndBy(signal); }

// Only where the action is the default one: a signal velm was started with
// ignored stays ignored.
void RestoreOnEndingSignals() {
  struct sigaction restore {};
  restore.sa_handler = RestoreAndEnd;
  sigemptyset(&restore.sa_mask);
  for (int signal : kEndingSignals) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
      sigaction(signal, &restore, nullptr);
    }
  }
}

}  // namespace

void TakeKeyboardModes() {
  if (taken || !system_calls.isatty(STDIN_FILENO)) return;
  if (system_calls.tcgetpgrp(STDIN_FILENO) != getpgrp()) return;
  SignalBlock block(kEndingSignals);
  if (system_calls.tcgetattr(STDIN_FILENO, &user_modes) != 0) return;
  run_modes = user_modes;
  run_modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
  if (system_calls.tcsetattr(STDIN_FILENO, TCSANOW, &run_modes) != 0) return;
  taken = 1;
  RestoreOnEndingSignals();
}

void RestoreUserModes() {
  if (taken) system_calls.tcsetattr(STDIN_FILENO, TCSANOW, &user_modes);
}

void ResumeRunModes() {
  if (taken) system_calls.tcsetattr(STDIN_FILENO, TCSANOW, &run_modes);
}

}  // namespace velm
