#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace velm {

// The processors the standard library reports, at least one.
int StandardProcessorCount();

// Threads that share out work with the thread that hands it to them:
// started the first time they are wanted and kept for later work, since
// starting a thread can cost as much as a hundred file lookups.
class HelperThreads {
 public:
  // How many processors the machine has.
  using ProcessorCounter = int (*)();
  // How a helper is started: the system's part runs `start` as it wants a
  // new thread to begin (POSIX: with every signal held back, which the new
  // thread keeps, so that a signal meant for the run reaches the thread
  // that hands out the work at once, however long the work takes).
  using Starter = std::function<void(const std::function<void()>& start)>;

  // processors is asked only when there is work to share out: a run that
  // has none does not read the count. The platform's own reads it once a
  // run.
  explicit HelperThreads(ProcessorCounter processors = StandardProcessorCount, Starter starter = {})
      : processors_(processors), starter_(std::move(starter)) {}
  // Ends the threads once they are idle.
  ~HelperThreads();
  HelperThreads(const HelperThreads&) = delete;
  HelperThreads& operator=(const HelperThreads&) = delete;

  // Runs work(0) to work(count - 1), side by side on the caller and as
  // many helpers as the count is worth and keep the cores busy; on
  // the caller alone when no thread can be started. Returns when every
  // item is done; an exception an item threw on any thread is thrown here
  // then (the first, should several throw).
  void ForEach(std::size_t count, const std::function<void(std::size_t)>& work);

 private:
  // Takes items in small batches until none are left.
  void Share();
  // A helper's life: each round of work, until the threads end.
  void Serve(std::uint64_t seen);
  // One more helper, taking part in the round under way; false when none
  // can be started.
  bool Start();

  const ProcessorCounter processors_;
  Starter starter_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
  // The round of work under way: set under the mutex before a round starts,
  // read by the helpers once it has woken them.
  const std::function<void(std::size_t)>* work_ = nullptr;
  std::size_t count_ = 0;
  std::atomic<std::size_t> claimed_{0};
  std::size_t busy_ = 0;
  std::exception_ptr failure_;
  std::uint64_t round_ = 0;
  bool ending_ = false;
};

}  // namespace velm
