#include <utility>

#include "platform/parts/system_side_threads.h"
#include "platform/posix/signal_block.h"

namespace velm {

std::thread StartHelperThread(std::function<void()> body) {
  // The new thread inherits this mask.
  const SignalBlock block{SignalBlock::Every{}};
  return std::thread(std::move(body));
}

}  // namespace velm
