// One run per folder at a time: a run takes the folder's lock before it
// looks at anything, waits while another run holds it, and a dry run takes
// none.

#include "driver/folder_lock.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "common/blocks.h"
#include "common/labelled_cases.h"
#include "fake/fake_run.h"
#include "unit/project_harness.h"

namespace velm {
namespace {

using Lock = Files::FolderLock;

const std::string kWaiting = "Waiting for another velm run in this folder\r\n";
const std::string kCannotLock = "Error:  Cannot lock this folder: No locks available\r\n";
const std::string kReport = test_blocks::CompletionReport("0");

// An up-to-date project of one module: a run looks its files up and builds
// nothing.
struct LockRun {
  explicit LockRun(const std::string& options_word = "") {
    run.command_tail = "main " + options_word;
  }
  FakeProject project{{.sources = {"MAIN"}}};
  FakeRun& run = project.run;
};

struct LockCase {
  const char* name;
  std::string options_word;
  std::deque<Lock> answers;
  std::deque<int> keys;
  std::string output;
  int exit_status;
  std::vector<int> waits;  // the milliseconds each try of the lock waited
  bool looked_up;          // whether the run went on to look at its files
};

class FolderLockTest : public ::testing::TestWithParam<LockCase> {};

TEST_P(FolderLockTest, TakesTheLockBeforeItDecidesAnything) {
  const LockCase& c = GetParam();
  LockRun lock_run(c.options_word);
  FakeRun& run = lock_run.run;
  run.files.lock_answers = c.answers;
  run.console.keys = c.keys;

  EXPECT_EQ(run.Make(), c.exit_status);

  EXPECT_EQ(run.console.plain_output, c.output);
  EXPECT_EQ(run.files.lock_waits, c.waits);
  EXPECT_EQ(!run.files.lookups.empty(), c.looked_up);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderLockTest,
    ::testing::Values(
        LockCase{"Free", "", {Lock::kHeld}, {}, kReport, 0, {0}, true},
        // Said once, however long the wait.
        LockCase{"HeldByAnotherRun",
                 "",
                 {Lock::kHeldByAnother, Lock::kHeldByAnother, Lock::kHeldByAnother, Lock::kHeld},
                 {},
                 kWaiting + kReport,
                 0,
                 {0, 100, 100, 100},
                 true},
        // A key other than Escape is taken and lost, as between modules.
        LockCase{"EscapeEndsTheWait",
                 "",
                 {Lock::kHeldByAnother, Lock::kHeldByAnother, Lock::kHeldByAnother},
                 {'x', 27},
                 kWaiting + test_blocks::FatalStopLine("ESC pressed"),
                 1,
                 {0, 100},
                 false},
        // A system that cannot lock the folder does not keep the run from
        // going on; the user is told once.
        LockCase{"Unavailable", "", {Lock::kUnavailable}, {}, kCannotLock + kReport, 0, {0}, true},
        LockCase{"UnavailableOnceTheOtherRunHasEnded",
                 "",
                 {Lock::kHeldByAnother, Lock::kUnavailable},
                 {},
                 kWaiting + kCannotLock + kReport,
                 0,
                 {0, 100},
                 true},
        LockCase{"DryRunTakesNone",
                 "/N",
                 {Lock::kHeldByAnother},
                 {},
                 test_blocks::DryRunReport("0"),
                 0,
                 {},
                 true}),
    test_support::CaseName());

}  // namespace
}  // namespace velm
