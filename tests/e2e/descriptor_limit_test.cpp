// velm out of file descriptors: a lookup that fails for want of one is told
// with the system's reason, never as a file that is not there.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_support.h"

namespace velm::e2e {
namespace {

TEST(DescriptorLimit, LookupFailureIsToldWithItsReasonNotAsMissing) {
#if !VELM_STATIC_LINK
  // As in a plain build, and in the sanitizers' builds, which need the
  // shared libraries.
  GTEST_SKIP() << "velm is linked against shared libraries, and with no descriptor free its "
                  "loader cannot open them";
#endif
  TempDir dir;
  // Named in capitals on the command line, in small letters on disk, and
  // too long a name to try its spellings: the lookup must read the folder,
  // with no descriptor left to do it.
  WriteFile(
      dir.Path("program.c"),
      "/* BEGIN MAKE\n'  ./cc.sh\n'\n'  begin c\n'    program.c\n'  begin o\n'end make\n*/\n");

  RunOptions options;
  options.arguments = {"-c", "ulimit -n 3; exec \"$0\" PROGRAM.C /2/C", VELM_BINARY};
  options.working_directory = dir.path();
  const RunResult run = RunProgram("/bin/sh", options);

  EXPECT_EQ(Ending(run), "exit 1");
  // The folder's lock wants a descriptor too: the run goes on without it,
  // and says so.
  EXPECT_EQ(run.output,
            "Error:  Cannot lock this folder: Too many open files\r\n"
            " Cannot look up PROGRAM.C: Too many open files.  Make terminated.\r\n");
}

}  // namespace
}  // namespace velm::e2e
