#include <utility>

#include "platform/parts/system_side_threads.h"

namespace velm {

// A console's Ctrl-C reaches a thread of its own, whichever threads run.
std::thread StartHelperThread(std::function<void()> body) { return std::thread(std::move(body)); }

}  // namespace velm
