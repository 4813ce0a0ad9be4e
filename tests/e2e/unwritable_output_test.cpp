// Standard output that cannot be written (a full disk): the run goes on
// and ends as it would, and says on standard error what became of what it
// meant to show. A reader that goes away on purpose is no failure.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_support.h"

namespace velm::e2e {
namespace {

constexpr const char* kScript =
    "/* BEGIN MAKE\n'  true\n'  true\n'  begin c\n'    main.c\n'end make\n*/\n";

RunResult RunInShell(const TempDir& dir, const std::string& command) {
  RunOptions options;
  options.arguments = {"-c", command, VELM_BINARY};
  options.working_directory = dir.path();
  return RunProgram("/bin/sh", options);
}

TEST(UnwritableOutput, IsToldOnStandardErrorAndTheStatusStaysTheMakes) {
  TempDir dir;
  WriteFile(dir.Path("main.c"), kScript);

  const RunResult run = RunInShell(dir, "exec \"$0\" MAIN.C /2/F > /dev/full");

  EXPECT_EQ(Ending(run), "exit 0");
  EXPECT_EQ(run.output, "velm: cannot write to standard output: No space left on device\n");
}

TEST(UnwritableOutput, AReaderThatStopsReadingIsNoFailure) {
  TempDir dir;
  WriteFile(dir.Path("main.c"), kScript);

  // The reader is gone before velm writes a byte; velm's status comes on
  // standard error after it.
  const RunResult run =
      RunInShell(dir, "{ sleep 0.2; \"$0\" MAIN.C /2/F; echo \"status $?\" >&2; } | true");

  EXPECT_EQ(Ending(run), "exit 0");
  EXPECT_EQ(run.output, "status 0\n");
}

}  // namespace
}  // namespace velm::e2e
