#pragma once

#include <functional>
#include <memory>

#include "platform/side_threads.h"

namespace velm {

// Side work on threads of the system velm was built for; light work, and
// work for which no thread can be started, is done when it is waited for.
class SystemSideThreads final : public SideThreads {
 public:
  std::unique_ptr<SideWork> Start(std::function<void()> work, Weight weight) override;
};

// How the system wants a thread of the run's helpers started, as a
// HelperThreads::Starter: start, which starts the thread, runs on POSIX with
// every signal held back, which the new thread keeps, so that the signals
// meant for the run go to the run's own thread, which stays free to take
// them however long the helpers' work takes.
void StartHelperThread(const std::function<void()>& start);

}  // namespace velm
