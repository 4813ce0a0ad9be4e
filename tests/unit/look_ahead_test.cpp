// Lookups ahead of the run's own: the helper threads that share the work
// out, and the names the lookups take their answers by.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/parts/entries_ahead.h"
#include "platform/parts/helper_threads.h"

namespace velm {
namespace {

using namespace std::string_literals;

// Every item done exactly once, round after round on the same threads,
// whether the count is too small to share or large enough for every core.
TEST(HelperThreadsTest, DoesEveryItemOnceInEveryRound) {
  HelperThreads helpers;
  for (const std::size_t count : {0u, 1u, 17u, 255u, 256u, 5000u, 40000u, 3u}) {
    SCOPED_TRACE(count);
    std::vector<std::atomic<int>> done(count);
    helpers.ForEach(count, [&done](std::size_t i) { done[i].fetch_add(1); });
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(done[i].load(), 1) << "item " << i;
  }
}

// What an item throws on a helper reaches the caller, once every thread is
// done, and the threads serve the next round.
TEST(HelperThreadsTest, HandsAnItemsExceptionToTheCaller) {
  HelperThreads helpers;
  std::atomic<int> done{0};
  EXPECT_THROW(helpers.ForEach(5000,
                               [&done](std::size_t i) {
                                 if (i == 4321) throw std::bad_alloc();
                                 ++done;
                               }),
               std::bad_alloc);
  EXPECT_GE(done.load(), 4000);
  std::atomic<int> again{0};
  helpers.ForEach(5000, [&again](std::size_t) { ++again; });
  EXPECT_EQ(again.load(), 5000);
}

TEST(HelperThreadsTest, EndsWithThreadsThatHaveWorked) {
  std::atomic<std::size_t> total{0};
  {
    HelperThreads helpers;
    helpers.ForEach(10000, [&total](std::size_t i) { total += i; });
  }
  EXPECT_EQ(total.load(), 10000u * 9999u / 2);
}

std::vector<std::string_view> Views(const std::vector<std::string>& names) {
  return std::vector<std::string_view>(names.begin(), names.end());
}

// The lookups come in the order of the names, some passed over, others in
// between; what is not among the next few is not taken from the names.
TEST(AheadNamesTest, TakesNamesInTheirOrderPastThoseLeftOut) {
  const std::vector<std::string> given = {"a.o", "a.d", "b.o", "b.d", "c.o", "x\0y.o"s, "d.o"};
  AheadNames names;
  names.Assign(Views(given));
  EXPECT_EQ(names.size(), 6u);  // not the one with a NUL
  EXPECT_STREQ(names.CString(5), "d.o");

  EXPECT_EQ(names.Take("a.o"), 0u);
  EXPECT_EQ(names.Take("header.h"), AheadNames::kNone);  // looked up in between
  EXPECT_EQ(names.Take("b.o"), 2u);                      // a.d passed over
  EXPECT_EQ(names.Take("a.d"), AheadNames::kNone);       // behind: a lookup of its own
  EXPECT_EQ(names.Take("b.d"), 3u);
  EXPECT_EQ(names.Take("b.d"), AheadNames::kNone);  // taken once
  EXPECT_EQ(names.Take("d.o"), 5u);
  EXPECT_EQ(names.Take("c.o"), AheadNames::kNone);
}

TEST(AheadNamesTest, SeeksOnlyAFewNamesOn) {
  std::vector<std::string> given;
  for (int i = 0; i < 100; ++i) given.push_back("m" + std::to_string(i) + ".o");
  AheadNames names;
  names.Assign(Views(given));
  EXPECT_EQ(names.Take("m50.o"), AheadNames::kNone);
  EXPECT_EQ(names.Take("m3.o"), 3u);
  EXPECT_EQ(names.Take("m4.o"), 4u);
}

// A look-ahead of too few names looks nothing up, and one forgotten gives
// nothing more.
TEST(EntriesAheadTest, AnswersFromWhatItLookedUpUntilForgotten) {
  std::vector<std::string> given;
  for (std::size_t i = 0; i < EntriesAhead<int>::kFewest; ++i) {
    given.push_back("f" + std::to_string(i));
  }
  std::atomic<int> calls{0};
  const EntriesAhead<int>::Examine examine = [&calls](const char* name) {
    ++calls;
    return static_cast<int>(std::string_view(name).size());
  };

  EntriesAhead<int> ahead;
  ahead.LookUp(std::vector<std::string_view>(given.begin(), given.end() - 1), examine);
  EXPECT_EQ(calls.load(), 0);
  EXPECT_EQ(ahead.Take("f0"), nullptr);

  ahead.LookUp(Views(given), examine);
  EXPECT_EQ(calls.load(), static_cast<int>(given.size()));
  ASSERT_NE(ahead.Take("f0"), nullptr);
  const int* f5 = ahead.Take("f5");
  ASSERT_NE(f5, nullptr);
  EXPECT_EQ(*f5, 2);
  ahead.Forget();
  EXPECT_EQ(ahead.Take("f6"), nullptr);
}

// The processors are counted only when there are names enough to share
// out: a small run spares itself the read the count costs.
int processor_questions = 0;

TEST(EntriesAheadTest, CountsTheProcessorsOnlyForNamesEnoughToShare) {
  std::vector<std::string> given;
  for (std::size_t i = 0; i < EntriesAhead<int>::kFewest; ++i) {
    given.push_back("f" + std::to_string(i));
  }
  const EntriesAhead<int>::Examine examine = [](const char*) { return 0; };
  processor_questions = 0;
  EntriesAhead<int> ahead([] {
    ++processor_questions;
    return 2;
  });

  ahead.LookUp(std::vector<std::string_view>(given.begin(), given.end() - 1), examine);
  EXPECT_EQ(processor_questions, 0);
  ahead.LookUp(Views(given), examine);
  EXPECT_EQ(processor_questions, 1);
}

}  // namespace
}  // namespace velm
