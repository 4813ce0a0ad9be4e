// /K with the real binary: a failed compile stops no other, one compile
// after another and under /J; nothing is linked and the exit status is 1.
// The compiles that succeeded are remembered, so the next run's decisions
// know the command that built them.

#include <string>
#include <vector>

#include "e2e/project_fixture_support.h"

namespace velm::e2e {
namespace {

// MAIN and the modules M01 to M05, every one out of date.
class KeepGoingProjectTest : public ProjectTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void WriteModules(const std::string& compiler_line) {
    ProjectScript script{.compiler_line = compiler_line, .sources = {"MAIN.BAS"}};
    for (const std::string& module : kModules) {
      if (module != "MAIN") script.sources.push_back(module);
    }
    WriteProjectFile("MAIN.BAS", ScriptText(script), At("10:05"));
    for (const std::string& module : kModules) {
      if (module != "MAIN") WriteProjectFile(module + ".BAS", "", At("10:05"));
    }
  }

  static std::string Block(const std::string& compiler_line, const std::string& module) {
    const bool fails = module == "M02" || module == "M04";
    return CompileBlock({.command = compiler_line + " " + module + ".BAS, " + module + ".OBJ ;",
                         .output = fails ? "failed: " + module + ".BAS,\n" : ""});
  }

  inline static const std::vector<std::string> kModules = {"MAIN", "M01", "M02",
                                                           "M03",  "M04", "M05"};
};

TEST_P(KeepGoingProjectTest, CompilesEveryOtherModuleAndRemembersThoseThatSucceeded) {
  const bool parallel = GetParam() != "/K";
  tools_.InstallCompiler("CompilerName", {.failing_arguments = {"M02.BAS,", "M04.BAS,"}});
  WriteModules("CompilerName /A");

  const RunResult result = Make({"main", GetParam()});

  // Under /J the failed blocks come last, the first failed module's right
  // above the stop.
  const std::vector<std::string> shown =
      parallel ? std::vector<std::string>{"MAIN", "M01", "M03", "M05", "M04", "M02"} : kModules;
  std::string blocks;
  for (const std::string& module : shown) blocks += Block("CompilerName /A", module);
  EXPECT_EQ(result.output, blocks + FatalStopLine("Compile error in M02.BAS"));
  EXPECT_EQ(Ending(result), "exit 1");
  EXPECT_EQ(tools_.CompilerCalls().size(), kModules.size());
  EXPECT_TRUE(tools_.LinkerCalls().empty());

  // Another compiler line: a module whose object has a record of the old
  // one is compiled for its command. One without a record would be judged
  // by its object's time alone, and left as it is.
  WriteModules("CompilerName /B");
  tools_.InstallCompiler("CompilerName", {});
  const RunResult again = Make({"main", "/W"});
  EXPECT_EQ(Ending(again), "exit 0") << again.output;
  for (const char* module : {"MAIN", "M01", "M03", "M05"}) {
    EXPECT_NE(
        again.output.find(std::string("Reason:  ") + module + ".OBJ was built by another command."),
        std::string::npos)
        << module << "\n"
        << again.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Options, KeepGoingProjectTest, ::testing::Values("/K", "/K/J3"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return std::string(info.param == "/K" ? "OneAfterAnother"
                                                                 : "ThreeAtOnce");
                         });

}  // namespace
}  // namespace velm::e2e
