// The bundled example with its compiler line behind ccache, under /J and
// /D: velm runs ccache as it runs cc, the database and the command log
// hold the command as written, and a compile of an object that was deleted
// comes out of the cache, as `ccache -s` shows.

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/real_tools.h"

namespace velm::e2e {
namespace {

const std::string kCompilerLine = "ccache cc -c -MMD -O2 -Wall";

class CcacheTest : public ::testing::Test {
 protected:
  // ccache's cache and its configuration are the test's own.
  std::vector<std::string> CacheEnvironment() const {
    return {"CCACHE_DIR=" + example_.Beside("ccache"),
            "CCACHE_CONFIGPATH=" + example_.Beside("ccache.conf")};
  }

  RunResult Make(const std::string& options_word) const {
    return example_.Make(options_word, CacheEnvironment());
  }

  // The line of `ccache -s` that counts the hits, as "Hits: N / M".
  std::string HitsLine() const {
    RunOptions options;
    options.arguments = {"-s"};
    options.working_directory = example_.path();
    options.environment = RealToolsEnvironment();
    for (const std::string& variable : CacheEnvironment()) options.environment.push_back(variable);
    options.timeout_seconds = 120;
    const RunResult stats = RunProgram("/usr/bin/ccache", options);
    EXPECT_EQ(Ending(stats), "exit 0") << stats.output;
    std::smatch hits;
    if (!std::regex_search(stats.output, hits, std::regex(R"(Hits: +([0-9]+) +/ +([0-9]+))"))) {
      return "no hits line in:\n" + stats.output;
    }
    return "Hits: " + hits[1].str() + " / " + hits[2].str();
  }

  ExampleProject example_{"ccache"};
};

TEST_F(CcacheTest, CompilesGoThroughTheCacheWithJAndD) {
  const std::string blocks =
      CompileBlock({.command = kCompilerLine + " main.c -o main.o"}) +
      CompileBlock({.command = kCompilerLine + " greet.c -o greet.o"}) +
      CompileBlock({.command = kCompilerLine + " util/text.c -o util/text.o"}) + LinkBlock();

  const RunResult first = Make("/2/J/D");
  ASSERT_EQ(Ending(first), "exit 0") << first.output;
  EXPECT_EQ(WithSecondsMasked(first.output), blocks + kCompletionReport);
  const std::string database = ReadFile(example_.Path("compile_commands.json")).value_or("");
  EXPECT_NE(database.find("\"command\": \"" + kCompilerLine + " greet.c -o greet.o\""),
            std::string::npos)
      << database;
  EXPECT_EQ(HitsLine(), "Hits: 0 / 3");

  // Nothing changed: nothing runs, and ccache is not asked.
  const RunResult no_op = Make("/2/J/D");
  EXPECT_EQ(WithSecondsMasked(no_op.output), kCompletionReport);
  EXPECT_EQ(HitsLine(), "Hits: 0 / 3");

  // Objects gone: compiled again, out of the cache, each with its depfile.
  for (const char* object : {"main.o", "greet.o", "util/text.o", "main.d", "greet.d"}) {
    ASSERT_EQ(std::remove(example_.Path(object).c_str()), 0) << object;
  }
  const RunResult again = Make("/2/J/D");
  ASSERT_EQ(Ending(again), "exit 0") << again.output;
  EXPECT_EQ(WithSecondsMasked(again.output), blocks + kCompletionReport);
  EXPECT_EQ(HitsLine(), "Hits: 3 / 6");

  // The depfiles the cache gave back name the header: an edit of it
  // compiles the two modules that include it.
  SetModificationTime(example_.Path("greet.h"), "2030-01-01 10:00:00");
  const RunResult header = Make("/2/J/D");
  ASSERT_EQ(Ending(header), "exit 0") << header.output;
  EXPECT_EQ(WithSecondsMasked(header.output),
            CompileBlock({.command = kCompilerLine + " main.c -o main.o"}) +
                CompileBlock({.command = kCompilerLine + " greet.c -o greet.o"}) + LinkBlock() +
                kCompletionReport);

  const RunResult run = example_.RunBuiltProgram("ccache");
  EXPECT_EQ(Ending(run), "exit 0");
  EXPECT_EQ(run.output, "Hello, CCACHE!\n");
}

}  // namespace
}  // namespace velm::e2e
