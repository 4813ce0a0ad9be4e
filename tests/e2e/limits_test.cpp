// The system's limits: a file-size limit while the response file is
// written, and a command longer than the system passes to a program.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "e2e/e2e_support.h"
#include "e2e/project_fixture_support.h"

namespace velm::e2e {
namespace {

struct FileSizeCase {
  const char* name;
  std::string options;
  std::string blocks;  // what the run prints before its stop
};

class FileSizeLimitTest : public ProjectTest, public testing::WithParamInterface<FileSizeCase> {};

// The limit ends no process: the response file cannot be written whole, so
// the run stops before the linker, with no file left; also where the file
// is written and removed at once because no link is due.
TEST_P(FileSizeLimitTest, StopsWithCannotWrite) {
  // Libraries with long names give a response file of about 5.7 KB.
  ProjectScript script;
  for (int i = 0; i < 30; ++i) {
    const std::string name = "LIBRARY" + std::to_string(100 + i) + std::string(170, 'L') + ".LIB";
    script.libraries.push_back(name);
  }
  WriteStandardProject(script);
  for (const std::string& name : script.libraries) WriteProjectFile(name, "", At("09:00"));

  const RunResult result = RunProgram(
      "/bin/sh",
      {.arguments = {"-c", "ulimit -f 2; exec \"$0\" main" + GetParam().options, VELM_BINARY},
       .working_directory = project_,
       .environment = {"PATH=" + tools_.BinDirectory() + ":/usr/bin:/bin", "TZ=UTC",
                       "COMSPEC=" + tools_.Interpreter()},
       .timeout_seconds = 30,
       .pid_file = ""});

  EXPECT_EQ(result.output,
            GetParam().blocks + FatalStopLine("Cannot write VELM.RSP: File too large"));
  EXPECT_EQ(Ending(result), "exit 1");
  EXPECT_FALSE(EntryExists(InProject("VELM.RSP")));
  EXPECT_EQ(tools_.LinkerCalls(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FileSizeLimitTest,
    testing::Values(
        FileSizeCase{"CompilesThenLinks", " /F",
                     CompileBlock({.command = "CompilerName /A MAIN.BAS, MAIN.OBJ /Q;"}) +
                         CompileBlock({.command = "CompilerName /A UTIL.BAS, UTIL.OBJ ;"})},
        FileSizeCase{"UpToDate", "", ""}),
    test_support::CaseName());

// The longest argument Linux passes: 32 pages, its terminating NUL included.
int LongestCommand() { return static_cast<int>(sysconf(_SC_PAGESIZE)) * 32 - 1; }

const std::string kCompileTail = " MAIN.BAS, MAIN.OBJ /Q;";

// A compiler line that makes the compile command of MAIN.BAS that long.
std::string CompilerLineFor(int command_length) {
  const std::string head = "CompilerName /A ";
  return head + std::string(command_length - head.size() - kCompileTail.size(), 'x');
}

using CommandLengthLimitTest = ProjectTest;

TEST_F(CommandLengthLimitTest, CompileOneByteTooLongIsNotStarted) {
  const std::string compiler_line = CompilerLineFor(LongestCommand() + 1);
  WriteStandardProject({.compiler_line = compiler_line});
  SetTime("MAIN.BAS", At("10:05"));

  const RunResult result = Make({"main"});

  EXPECT_EQ(result.output, CompileBlock({.command = compiler_line + kCompileTail,
                                         .output = "Error:  Command too long\r\n"}) +
                               FatalStopLine("Compile error in MAIN.BAS"));
  EXPECT_EQ(Ending(result), "exit 1");
  EXPECT_EQ(tools_.Commands(), std::vector<std::string>{});
}

TEST_F(CommandLengthLimitTest, CompileOfTheLongestLengthRuns) {
  const std::string compiler_line = CompilerLineFor(LongestCommand());
  WriteStandardProject({.compiler_line = compiler_line});
  SetTime("MAIN.BAS", At("10:05"));

  const RunResult result = Make({"main"});

  EXPECT_EQ(
      WithSecondsMasked(result.output),
      CompileBlock({.command = compiler_line + kCompileTail}) + LinkBlock() + kCompletionReport);
  EXPECT_EQ(Ending(result), "exit 0");
  EXPECT_EQ(tools_.Commands(),
            (std::vector<std::string>{compiler_line + kCompileTail, "LinkerName @VELM.RSP"}));
}

TEST_F(CommandLengthLimitTest, LinkTooLongStopsAfterTheFileIsDeleted) {
  const std::string link_tail = " @VELM.RSP";
  const std::string linker_name =
      "LinkerName" + std::string(LongestCommand() + 1 - 10 - link_tail.size(), 'x');
  WriteStandardProject({.linker_line = linker_name + " /B"});
  ASSERT_EQ(unlink(InProject("MAIN.EXE").c_str()), 0);

  const RunResult result = Make({"main"});

  EXPECT_EQ(result.output,
            LinkBlock() + "Error:  Command too long\r\n" + FatalStopLine("Link error"));
  EXPECT_EQ(Ending(result), "exit 1");
  EXPECT_EQ(tools_.Commands(), std::vector<std::string>{});
}

}  // namespace
}  // namespace velm::e2e
