#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "platform/side_threads.h"

namespace velm {

// Side work on threads of the system velm was built for; light work, and
// work for which no thread can be started, is done when it is waited for.
class SystemSideThreads final : public SideThreads {
 public:
  std::unique_ptr<SideWork> Start(std::function<void()> work, Weight weight) override;
};

// A thread as the system wants the run's helpers started: on POSIX with
// every signal held back, so that only the run's own thread takes them.
std::thread StartHelperThread(std::function<void()> body);

}  // namespace velm
