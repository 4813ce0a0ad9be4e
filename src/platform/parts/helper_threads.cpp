#include "platform/parts/helper_threads.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace velm {

namespace {

// Items a helper must have for its start to pay: a file lookup takes a
// few microseconds, a thread's start can take a hundred or more.
constexpr std::size_t kItemsPerHelper = 256;
// Lookups in one directory stop scaling well beyond this many at once.
constexpr std::size_t kMostHelpers = 15;
// Items taken at a time: few enough that the threads end together.
constexpr std::size_t kBatch = 16;

}  // namespace

int StandardProcessorCount() {
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

HelperThreads::~HelperThreads() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void HelperThreads::ForEach(std::size_t count, const std::function<void(std::size_t)>& work) {
  const std::size_t cores = static_cast<std::size_t>(std::max(1, processors_()));
  // Twice as many threads as cores, the caller's own among them: with one a
  // core, the scheduler at times leaves a helper queued behind the caller
  // on its core while another core idles (a no-op of 10,000 modules on two
  // cores took 27 ms in some runs, 43 ms in others); with two a core, each
  // core always has one ready.
  const std::size_t wanted = std::min({count / kItemsPerHelper, 2 * cores - 1, kMostHelpers});
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    work_ = &work;
    count_ = count;
    claimed_ = 0;
    busy_ = threads_.size();
    ++round_;
  }
  wake_.notify_all();
  // The helpers there set to work first; only this thread adds to threads_.
  while (threads_.size() < wanted && Start()) {
  }
  Share();
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return busy_ == 0; });
  work_ = nullptr;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

bool HelperThreads::Start() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++busy_;
  }
  try {
    // Taking part in the round under way.
    const auto start = [this] { threads_.emplace_back(&HelperThreads::Serve, this, round_ - 1); };
    if (starter_) {
      starter_(start);
    } else {
      start();
    }
    return true;
  } catch (const std::system_error&) {
    const std::lock_guard<std::mutex> lock(mutex_);
    --busy_;
    return false;  // no more threads to be had: those there share the work
  }
}

void HelperThreads::Share() {
  for (;;) {
    const std::size_t first = claimed_.fetch_add(kBatch);
    if (first >= count_) return;
    const std::size_t end = std::min(first + kBatch, count_);
    try {
      for (std::size_t i = first; i < end; ++i) (*work_)(i);
    } catch (...) {
      // Out of memory, say: the caller hears of it once every thread is done.
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
    }
  }
}

void HelperThreads::Serve(std::uint64_t seen) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this, seen] { return ending_ || round_ != seen; });
    if (ending_) return;
    seen = round_;
    lock.unlock();
    Share();
    lock.lock();
    if (--busy_ == 0) done_.notify_one();
  }
}

}  // namespace velm
