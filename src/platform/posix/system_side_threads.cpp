#include "platform/parts/system_side_threads.h"
#include "platform/posix/signal_block.h"

namespace velm {

void StartHelperThread(const std::function<void()>& start) {
  // The new thread inherits this mask.
  const SignalBlock block{SignalBlock::Every{}};
  start();
}

}  // namespace velm
