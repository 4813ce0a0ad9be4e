#include "platform/parts/system_side_threads.h"

namespace velm {

// A console's Ctrl-C reaches a thread of its own, whichever threads run.
void StartHelperThread(const std::function<void()>& start) { start(); }

}  // namespace velm
