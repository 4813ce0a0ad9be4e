#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/side_threads.h"

namespace velm {

// Side work done on the test's own thread when it is waited for, so that
// what it looks up lands among the other lookups where the run waits for
// it, the same in every run; work never waited for is never done.
class FakeSideThreads final : public SideThreads {
 public:
  std::unique_ptr<SideWork> Start(std::function<void()> work, Weight) override {
    ++started;
    return std::make_unique<Deferred>(std::move(work));
  }

  int started = 0;

 private:
  class Deferred final : public SideWork {
   public:
    explicit Deferred(std::function<void()> work) : work_(std::move(work)) {}
    void Wait() override {
      if (work_) std::exchange(work_, nullptr)();
    }
    bool Done() const override { return !work_; }

   private:
    std::function<void()> work_;
  };
};

}  // namespace velm
