#pragma once

#include <signal.h>

#include <span>

namespace velm {

// Holds the given signals back for its lifetime; a signal that arrives
// meanwhile is delivered when the block ends.
class SignalBlock {
 public:
  explicit SignalBlock(std::span<const int> signals);
  // Every signal that can be held back.
  struct Every {};
  explicit SignalBlock(Every);
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

  // The mask as it was before the block: what a program started meanwhile
  // must begin with.
  const sigset_t& Previous() const { return previous_; }

 private:
  sigset_t previous_;
};

}  // namespace velm
