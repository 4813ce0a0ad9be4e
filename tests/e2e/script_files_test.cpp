// Script files that are not what they seem: a device, a FIFO, a line of
// program text far longer than memory should hold, the response file itself.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "e2e/e2e_support.h"
#include "e2e/project_fixture_support.h"

namespace velm::e2e {
namespace {

// The most memory any child of this test has held, velm's included.
long PeakChildMemoryKib() {
  struct rusage usage {};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

// Far above what velm needs for itself, sanitizers included, and far below
// the line that must not be held.
constexpr long kMemoryBoundKib = 100 * 1024;

struct DeviceCase {
  const char* name;
  void (*plant)(const std::string& path);
};

class DeviceScriptTest : public ProjectTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(DeviceScriptTest, StopsAtOnceWithCannotRead) {
  GetParam().plant(InProject("z.c"));

  const RunResult result = Make({"z.c"});

  EXPECT_EQ(result.output, FatalStopLine("Cannot read Z.C"));
  EXPECT_EQ(Ending(result), "exit 1");
  EXPECT_LT(PeakChildMemoryKib(), kMemoryBoundKib);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceScriptTest,
    ::testing::Values(DeviceCase{"DevZero",
                                 [](const std::string& path) {
                                   ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
                                 }},
                      DeviceCase{"DevUrandom",
                                 [](const std::string& path) {
                                   ASSERT_EQ(symlink("/dev/urandom", path.c_str()), 0);
                                 }},
                      // No writer: opening it to read would wait for one.
                      DeviceCase{"Fifo",
                                 [](const std::string& path) {
                                   ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
                                 }}),
    test_support::CaseName());

using LongProgramLineTest = ProjectTest;

// 200 MB of program text in one line ahead of the script (a hole in the
// file, so it takes no disk), then the script: it is found, and the line is
// not held on the way.
TEST_F(LongProgramLineTest, IsSearchedNotHeld) {
  WriteStandardProject();
  const std::string script = InProject("MAIN.BAS");
  const off_t line_length = 200 * 1024 * 1024;
  const int fd = open(script.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  const std::string rest = "\r\n" + ScriptText(ProjectScript{});
  ASSERT_EQ(pwrite(fd, rest.data(), rest.size(), line_length), static_cast<ssize_t>(rest.size()));
  ASSERT_EQ(close(fd), 0);
  SetTime("MAIN.BAS", At("09:50"));

  // Not through Make: its snapshot would read the 200 MB into this process.
  const RunResult result = RunProgram(VELM_BINARY, {.arguments = {"main"},
                                                    .working_directory = project_,
                                                    .environment = {"PATH=/usr/bin:/bin", "TZ=UTC"},
                                                    .timeout_seconds = 120,
                                                    .pid_file = ""});

  EXPECT_EQ(WithSecondsMasked(result.output), kCompletionReport);
  EXPECT_EQ(Ending(result), "exit 0");
  EXPECT_LT(PeakChildMemoryKib(), kMemoryBoundKib);
}

struct ResponseScriptCase {
  const char* name;
  // The name velm is given for the script, which VELM.RSP holds.
  const char* script_name;
  bool through_link;
  const char* reason;
};

class ResponseFileAsScriptTest : public ProjectTest,
                                 public ::testing::WithParamInterface<ResponseScriptCase> {};

// The link stage stops before it writes anything: the script stays as it is.
TEST_P(ResponseFileAsScriptTest, StopsBeforeWriting) {
  const ResponseScriptCase& c = GetParam();
  WriteStandardProject();
  WriteProjectFile("VELM.RSP", ScriptText(ProjectScript{}), At("09:50"));
  if (c.through_link) {
    ASSERT_EQ(symlink("VELM.RSP", InProject(c.script_name).c_str()), 0);
  }

  // The snapshot proves the file's bytes and time unchanged.
  const RunResult result = Make({c.script_name, "/F"}, {.response_file_stays = true});

  const std::string compiles = CompileBlock({.command = "CompilerName /A MAIN.BAS, MAIN.OBJ /Q;"}) +
                               CompileBlock({.command = "CompilerName /A UTIL.BAS, UTIL.OBJ ;"});
  EXPECT_EQ(result.output,
            compiles + FatalStopLine(std::string("Cannot write VELM.RSP: ") + c.reason));
  EXPECT_EQ(Ending(result), "exit 1");
  EXPECT_EQ(tools_.LinkerCalls(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, ResponseFileAsScriptTest,
                         ::testing::Values(ResponseScriptCase{"ByItsName", "VELM.RSP", false,
                                                              "it is the script file"},
                                           ResponseScriptCase{"InSmallLetters", "velm.rsp", false,
                                                              "it is the script file"},
                                           ResponseScriptCase{"ThroughASymbolicLink", "PROG.BAS",
                                                              true, "it is the script file"}),
                         test_support::CaseName());

}  // namespace
}  // namespace velm::e2e
