/*
 * Runs a piece of work on a helper thread begun at construction, or else on whichever thread calls
 * Wait. Do keeps an exception in failure_, and Wait rethrows it there, once. Without a thread,
 * Done stays false until Wait has run the work.
 */
#include "platform/parts/system_side_threads.h"

#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

namespace velm {

namespace {

class ThreadWork final : public SideWork {
 public:
  ThreadWork(std::function<void()> work, SideThreads::Weight weight) : work_(std::move(work)) {
    if (weight == SideThreads::Weight::kLight) return;
    try {
      StartHelperThread([this] { thread_ = std::thread([this] { Do(); }); });
    } catch (const std::system_error&) {
      // Done on the run's own thread when it is waited for.
    }
  }
  // Work that got no thread and was not waited for is dropped without being run.
  ~ThreadWork() override {
    if (thread_.joinable()) thread_.join();
  }
  ThreadWork(const ThreadWork&) = delete;
  ThreadWork& operator=(const ThreadWork&) = delete;

  void Wait() override {
    if (thread_.joinable()) {
      thread_.join();
    } else if (work_) {
      Do();
    }
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }
  bool Done() const override { return done_.load(); }

 private:
  void Do() {
    try {
      // Emptied as it is run, so a second Wait finds nothing left to do.
      std::exchange(work_, nullptr)();
    } catch (...) {
      failure_ = std::current_exception();
    }
    // Set last: whoever reads true finds failure_ already written.
    done_.store(true);
  }

  std::function<void()> work_;
  std::atomic<bool> done_{false};
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<SideWork> SystemSideThreads::Start(std::function<void()> work, Weight weight) {
  return std::make_unique<ThreadWork>(std::move(work), weight);
}

}  // namespace velm
