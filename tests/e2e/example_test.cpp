// The bundled example, built by velm and velm-link with the machine's real
// C compiler: from scratch, after one source changed, after the shared
// header changed, and when up to date.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/real_tools.h"

#ifdef VELM_LINK_BINARY

namespace velm::e2e {
namespace {

const std::string kCompileMain = "cc -c -MMD -O2 -Wall main.c -o main.o";
const std::string kCompileGreet = "cc -c -MMD -O2 -Wall greet.c -o greet.o";
const std::string kCompileText = "cc -c -MMD -O2 -Wall util/text.c -o util/text.o";

class ExampleTest : public ::testing::Test {
 protected:
  RunResult Make(const std::string& options_word = "/2") { return example_.Make(options_word); }

  std::string Greeting() {
    const RunResult run = example_.RunBuiltProgram("velm");
    EXPECT_EQ(Ending(run), "exit 0");
    return run.output;
  }

  ExampleProject example_;
};

TEST_F(ExampleTest, BuildsFromScratchThenOnlyWhatChanged) {
  const RunResult first = Make();
  ASSERT_EQ(Ending(first), "exit 0") << first.output;
  EXPECT_EQ(WithSecondsMasked(first.output),
            CompileBlock({.command = kCompileMain}) + CompileBlock({.command = kCompileGreet}) +
                CompileBlock({.command = kCompileText}) + LinkBlock() + kCompletionReport);
  EXPECT_EQ(Greeting(), "Hello, VELM!\n");
  EXPECT_FALSE(EntryExists(example_.Path("VELM.RSP")));

  // Everything built after the sources, then one source edited later still.
  TouchNow(example_.Path("util/text.c"));

  const RunResult second = Make();
  ASSERT_EQ(Ending(second), "exit 0") << second.output;
  EXPECT_EQ(WithSecondsMasked(second.output),
            CompileBlock({.command = kCompileText}) + LinkBlock() + kCompletionReport);
  EXPECT_EQ(Greeting(), "Hello, VELM!\n");

  const RunResult third = Make();
  ASSERT_EQ(Ending(third), "exit 0") << third.output;
  EXPECT_EQ(WithSecondsMasked(third.output), kCompletionReport);
  EXPECT_FALSE(EntryExists(example_.Path("VELM.RSP")));

  // main.c and greet.c include greet.h; their depfiles say so.
  TouchNow(example_.Path("greet.h"));

  const RunResult fourth = Make();
  ASSERT_EQ(Ending(fourth), "exit 0") << fourth.output;
  EXPECT_EQ(WithSecondsMasked(fourth.output), CompileBlock({.command = kCompileMain}) +
                                                  CompileBlock({.command = kCompileGreet}) +
                                                  LinkBlock() + kCompletionReport);
  EXPECT_EQ(Greeting(), "Hello, VELM!\n");
}

// Runs in one folder at once take turns: each builds the whole program, and
// none trips over what another compiles or links.
TEST_F(ExampleTest, SixRunsAtOnceEachBuildTheProgram) {
  const std::string waiting = "Waiting for another velm run in this folder\r\n";
  const std::string built =
      CompileBlock({.command = kCompileMain}) + CompileBlock({.command = kCompileGreet}) +
      CompileBlock({.command = kCompileText}) + LinkBlock() + kCompletionReport;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<RunResult> results(6);
    std::vector<std::thread> runs;
    for (RunResult& result : results) runs.emplace_back([&] { result = Make("/2/F/J4"); });
    for (std::thread& run : runs) run.join();
    for (const RunResult& result : results) {
      EXPECT_EQ(Ending(result), "exit 0") << result.output;
      const std::string output = WithSecondsMasked(result.output);
      EXPECT_TRUE(output == built || output == waiting + built) << output;
    }
    EXPECT_EQ(Greeting(), "Hello, VELM!\n");
    EXPECT_FALSE(EntryExists(example_.Path("VELM.RSP")));
  }
}

}  // namespace
}  // namespace velm::e2e

#endif  // VELM_LINK_BINARY
