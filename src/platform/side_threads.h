#pragma once

#include <functional>
#include <memory>

namespace velm {

// Work handed to a thread of its own while the run goes on with its own.
class SideWork {
 public:
  virtual ~SideWork() = default;
  // Returns once the work is done; what it threw is thrown here.
  virtual void Wait() = 0;
  // Whether Wait would return at once: the work is done.
  virtual bool Done() const = 0;
};

// Where the run starts work beside its own thread: reading its command log
// while it reads the script, say. The work must touch nothing the run's
// thread touches until Wait has returned. Work never waited for is waited
// for when it is dropped, or not done at all where no thread ran it.
class SideThreads {
 public:
  // How much work there is: too little to pay for a thread's start (which
  // costs as much as a few dozen file lookups and a heap of the thread's
  // own), or enough.
  enum class Weight { kLight, kHeavy };

  virtual ~SideThreads() = default;
  // Light work is done when it is waited for, on the run's own thread.
  virtual std::unique_ptr<SideWork> Start(std::function<void()> work, Weight weight) = 0;
};

}  // namespace velm
