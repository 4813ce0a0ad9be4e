/*
 * Adds signals to the blocked mask, saving the mask as it was.
 */
#include "platform/posix/signal_block.h"

namespace velm {

SignalBlock::SignalBlock(std::span<const int> signals) {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int signal : signals) sigaddset(&blocked, signal);
  sigprocmask(SIG_BLOCK, &blocked, &previous_);
}

SignalBlock::SignalBlock(Every) {
  sigset_t blocked;
  sigfillset(&blocked);
  sigprocmask(SIG_BLOCK, &blocked, &previous_);
}

// Restores the whole saved mask, so signals an enclosing block holds back stay blocked.
SignalBlock::~SignalBlock() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace velm
