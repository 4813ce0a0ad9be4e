// The compile stage's screen lines and the commands it hands to /bin/sh, in
// the default and the short (/2) form.

#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "e2e/project_fixture_support.h"

namespace velm::e2e {
namespace {

const std::string kCompilerOutput = "0 errors\r\n";

struct CompileCase {
  const char* name;
  std::vector<std::string> arguments;           // after the program name
  bool main_out_of_date;                        // besides UTIL, which always is
  std::vector<std::string> commands;            // as shown, in order
  std::vector<std::string> compiler_arguments;  // as the compiler got them
};

class CompileStageTest : public ProjectTest, public ::testing::WithParamInterface<CompileCase> {};

TEST_P(CompileStageTest, ShowsEachCommandAndRunsItThroughTheShell) {
  const CompileCase& c = GetParam();
  tools_.InstallCompiler("CompilerName", {.output = kCompilerOutput});
  WriteStandardProject();
  SetTime("UTIL.BAS", At("10:05"));
  if (c.main_out_of_date) SetTime("MAIN.BAS", At("10:05"));

  // No COMSPEC: velm runs /bin/sh -c, which finds the tools on PATH.
  const RunResult result = Make(c.arguments, {.logging_interpreter = false});

  std::string expected;
  for (const std::string& command : c.commands) {
    expected += CompileBlock({.command = command, .output = kCompilerOutput});
  }
  expected += LinkBlock() + kCompletionReport;
  EXPECT_EQ(WithSecondsMasked(result.output), expected);
  EXPECT_EQ(Ending(result), "exit 0");
  // The shell took the ";" as the end of the command.
  EXPECT_EQ(tools_.CompilerCalls(), c.compiler_arguments);
  EXPECT_EQ(tools_.LinkerCalls(), std::vector<std::string>{"@VELM.RSP"});
}

INSTANTIATE_TEST_SUITE_P(Cases, CompileStageTest,
                         ::testing::Values(
                             // An empty option list still leaves its blank before the ";".
                             CompileCase{"DefaultForm",
                                         {"main"},
                                         false,
                                         {"CompilerName /A UTIL.BAS, UTIL.OBJ ;"},
                                         {"/A UTIL.BAS, UTIL.OBJ"}},
                             CompileCase{"ShortFormEndsWithABlank",
                                         {"main", "/2"},
                                         false,
                                         {"CompilerName /A UTIL.BAS "},
                                         {"/A UTIL.BAS"}},
                             CompileCase{"DefaultFormBothInScriptOrder",
                                         {"main"},
                                         true,
                                         {"CompilerName /A MAIN.BAS, MAIN.OBJ /Q;",
                                          "CompilerName /A UTIL.BAS, UTIL.OBJ ;"},
                                         {"/A MAIN.BAS, MAIN.OBJ /Q", "/A UTIL.BAS, UTIL.OBJ"}},
                             CompileCase{
                                 "ShortFormBothInScriptOrder",
                                 {"main", "/2"},
                                 true,
                                 {"CompilerName /A MAIN.BAS /Q", "CompilerName /A UTIL.BAS "},
                                 {"/A MAIN.BAS /Q", "/A UTIL.BAS"}}),
                         test_support::CaseName());

using LongCommandTest = ProjectTest;

TEST_F(LongCommandTest, CommandOfAnyLengthIsShownAndPassedWhole) {
  std::string options;
  for (int i = 0; i < 400; ++i) options += " /D" + std::to_string(i);
  WriteStandardProject({.sources = {"MAIN.BAS" + options, "UTIL"}});
  SetTime("MAIN.BAS", At("10:05"));

  const RunResult result = Make({"main"});

  const std::string command = "CompilerName /A MAIN.BAS, MAIN.OBJ " + options.substr(1) + ";";
  EXPECT_EQ(tools_.Commands(), (std::vector<std::string>{command, "LinkerName @VELM.RSP"}));
  EXPECT_EQ(WithSecondsMasked(result.output),
            CompileBlock({.command = command}) + LinkBlock() + kCompletionReport);
  EXPECT_EQ(Ending(result), "exit 0");
}

// A reader that goes away (velm main | head) makes velm's writes fail; a
// failed write of plain output stops nothing, so every module is still
// compiled and the program linked.
TEST_F(ProjectTest, ClosedOutputStopsNothing) {
  // Silent tools: a tool writing to the gone reader would fail itself.
  tools_.InstallCompiler("CompilerName", {.sleeps = "0.1"});
  tools_.InstallLinker("LinkerName", {}, "MAIN.EXE");
  WriteStandardProject();
  const std::vector<std::string> environment = {"PATH=" + tools_.BinDirectory() + ":/usr/bin:/bin",
                                                "TZ=UTC", "COMSPEC=" + tools_.Interpreter(),
                                                "VELM=" VELM_BINARY};

  RunOptions options;
  options.arguments = {"-c", "{ \"$VELM\" main /F; echo $? > status; } | head -c 1"};
  options.working_directory = project_;
  options.environment = environment;
  const RunResult result = RunProgram("/bin/sh", options);

  EXPECT_EQ(Ending(result), "exit 0");
  EXPECT_EQ(ReadFile(InProject("status")), "0\n");
  EXPECT_EQ(tools_.CompilerCalls().size(), 2u);
  EXPECT_EQ(tools_.LinkerCalls(), std::vector<std::string>{"@VELM.RSP"});
  EXPECT_FALSE(EntryExists(InProject("VELM.RSP")));
}

}  // namespace
}  // namespace velm::e2e
