// /J with the real binary: compilers that sleep and log when they ran show
// how many compiles velm lets run at once and that the link waits for the
// last; the output and the response file are those of the sequential run.

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/labelled_cases.h"
#include "e2e/project_fixture_support.h"

namespace velm::e2e {
namespace {

// MAIN and the modules M01, M02, ..., every one out of date.
class ParallelProjectTest : public ProjectTest {
 protected:
  void WriteModules(int count) {
    ProjectScript script{.sources = {"MAIN.BAS"}};
    for (int i = 1; i < count; ++i) script.sources.push_back(Module(i));
    WriteProjectFile("MAIN.BAS", ScriptText(script), At("10:05"));
    for (int i = 1; i < count; ++i) WriteProjectFile(Module(i) + ".BAS", "", At("10:05"));
  }

  static std::string Module(int i) { return (i < 10 ? "M0" : "M") + std::to_string(i); }

  static std::string CompileCommand(const std::string& module) {
    return "CompilerName /A " + module + ".BAS, " + module + ".OBJ ;";
  }
};

TEST_F(ParallelProjectTest, PrintsTheBytesOfTheSequentialRunAndHandsTheSameResponseFile) {
  // Standard error first: velm must keep the order in which the compiler
  // wrote to both.
  tools_.InstallCompiler("CompilerName",
                         {.output = "0 errors\r\n", .error_output = "warning: unused\n"});
  WriteModules(5);

  const RunResult sequential = Make({"main", "/F"});
  ASSERT_EQ(Ending(sequential), "exit 0") << sequential.output;
  const std::string warning = "warning: unused\n0 errors\r\n";
  std::string blocks = CompileBlock({.command = CompileCommand("MAIN"), .output = warning});
  for (int i = 1; i < 5; ++i) {
    blocks += CompileBlock({.command = CompileCommand(Module(i)), .output = warning});
  }
  ASSERT_EQ(WithSecondsMasked(sequential.output), blocks + LinkBlock() + kCompletionReport);

  const std::vector<std::string> options = {"/F/J1", "/F/J2", "/F/J8", "/F/J"};
  for (std::size_t run = 0; run < options.size(); ++run) {
    SCOPED_TRACE(options[run]);
    // With /J the compilers' standard error reaches velm's standard output;
    // velm's own standard error is not looked at.
    const bool parallel = options[run] != "/F/J1";
    const RunResult result = Make({"main", options[run]}, {.error_apart = parallel});
    EXPECT_EQ(Ending(result), "exit 0");
    EXPECT_EQ(WithSecondsMasked(result.output), WithSecondsMasked(sequential.output));
    EXPECT_EQ(tools_.ResponseFileSeen(static_cast<int>(run) + 2), tools_.ResponseFileSeen(1));
  }
}

// A compile that cannot be started is known at once: no later compile
// starts, though compile slots are free.
TEST_F(ParallelProjectTest, ACompileTooLongStartsNothingFurther) {
  tools_.InstallCompiler("CompilerName", {.sleeps = "0.2"});
  const std::string options = "/" + std::string(140000, 'x');
  const ProjectScript script{.sources = {"MAIN.BAS", "M01 " + options, "M02", "M03"}};
  WriteProjectFile("MAIN.BAS", ScriptText(script), At("10:05"));
  for (int i = 1; i < 4; ++i) WriteProjectFile(Module(i) + ".BAS", "", At("10:05"));

  const RunResult result = Make({"main", "/F/J4"});

  const std::string too_long = "CompilerName /A M01.BAS, M01.OBJ " + options + ";";
  EXPECT_EQ(result.output,
            CompileBlock({.command = CompileCommand("MAIN")}) +
                CompileBlock({.command = too_long, .output = "Error:  Command too long\r\n"}) +
                FatalStopLine("Compile error in M01.BAS"));
  EXPECT_EQ(Ending(result), "exit 1");
  EXPECT_EQ(tools_.Commands(), std::vector<std::string>{CompileCommand("MAIN")});
}

TEST_F(ParallelProjectTest, AMissingInterpreterStartsOneCompileOnly) {
  WriteModules(2);

  const RunResult result = Make({"main", "/F/J2"}, {.comspec = "/nonexistent/shell"});

  EXPECT_EQ(result.output, CompileBlock({.command = CompileCommand("MAIN"),
                                         .output = "Error:  Cannot run /nonexistent/shell\r\n"}) +
                               FatalStopLine("Compile error in MAIN.BAS"));
  EXPECT_EQ(Ending(result), "exit 1");
}

// A compile has finished once its interpreter has ended, though a process
// it left behind holds its output pipe open; here that process goes on
// until it sees the link, which comes only after the last compile.
TEST_F(ParallelProjectTest, ACompileFinishesWhenItsInterpreterEnds) {
  const std::string linked = root_.Path("tools") + "/linker.log";
  const std::string held = root_.Path("held.log");
  const std::string compiler_line =
      "(i=0; until [ -e " + linked + " ] || [ $i -ge 100 ]; do sleep 0.1; i=$((i+1)); done; " +
      "if [ -e " + linked + " ]; then echo link seen; else echo no link; fi >> " + held +
      ") & CompilerName /A";
  const ProjectScript script{.compiler_line = compiler_line, .sources = {"MAIN.BAS", "M01"}};
  WriteProjectFile("MAIN.BAS", ScriptText(script), At("10:05"));
  WriteProjectFile("M01.BAS", "", At("10:05"));

  const RunResult result = Make({"main", "/F/J2"});

  EXPECT_EQ(Ending(result), "exit 0");
  EXPECT_EQ(WithSecondsMasked(result.output),
            CompileBlock({.command = compiler_line + " MAIN.BAS, MAIN.OBJ ;"}) +
                CompileBlock({.command = compiler_line + " M01.BAS, M01.OBJ ;"}) + LinkBlock() +
                kCompletionReport);
  // Until both processes left behind have seen it.
  for (int tries = 0; tries < 100 && ReadLines(held).size() < 2; ++tries) usleep(100000);
  EXPECT_EQ(ReadLines(held), (std::vector<std::string>{"link seen", "link seen"}));
}

struct JobsCase {
  const char* name;
  std::string option;
  int jobs;      // 0: the number of online processors
  int cpus = 0;  // velm started on the first this many the test may use (0: all of them)
};

// The processors this process may run on.
cpu_set_t AllowedProcessors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  EXPECT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  return allowed;
}

// The first `count` of the processors allowed, for the test's lifetime (a
// command started meanwhile inherits them).
class ScopedProcessors {
 public:
  explicit ScopedProcessors(int count) : before_(AllowedProcessors()) {
    cpu_set_t fewer;
    CPU_ZERO(&fewer);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
      if (CPU_ISSET(cpu, &before_)) {
        CPU_SET(cpu, &fewer);
        ++taken;
      }
    }
    EXPECT_EQ(sched_setaffinity(0, sizeof fewer, &fewer), 0);
  }
  ~ScopedProcessors() { sched_setaffinity(0, sizeof before_, &before_); }
  ScopedProcessors(const ScopedProcessors&) = delete;
  ScopedProcessors& operator=(const ScopedProcessors&) = delete;

 private:
  cpu_set_t before_;
};

class JobsLimitTest : public ParallelProjectTest, public ::testing::WithParamInterface<JobsCase> {};

// Each compile waits until `jobs` compiles have started: the run can only
// end when velm lets that many run at once. /J alone counts the processors
// the machine has online, also when velm may run on fewer of them.
TEST_P(JobsLimitTest, RunsThatManyCompilesAtOnceAndNoMoreAndLinksAfterTheLast) {
  const cpu_set_t allowed_processors = AllowedProcessors();
  const int may_use = CPU_COUNT(&allowed_processors);
  if (GetParam().cpus > may_use) GTEST_SKIP() << "fewer processors than the case needs";
  std::optional<ScopedProcessors> limited;
  if (GetParam().cpus != 0) limited.emplace(GetParam().cpus);
  const int processors = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  const int allowed = GetParam().jobs != 0 ? GetParam().jobs : processors;
  // A script names at most 32 files.
  const int modules = std::min(allowed + 2, 32);
  const int jobs = std::min(allowed, modules);
  tools_.InstallCompiler("CompilerName",
                         {.logs_runs = true, .waits_for_starts = jobs, .sleeps = "0.1"});
  tools_.InstallLinker("LinkerName", {.logs_runs = true}, "MAIN.EXE");
  WriteModules(modules);

  const RunResult result = Make({"main", GetParam().option});
  ASSERT_EQ(Ending(result), "exit 0") << result.output;

  std::vector<ToolRun> compiles = tools_.Runs();
  ASSERT_EQ(compiles.size(), static_cast<std::size_t>(modules + 1));
  const ToolRun link = compiles.back();
  compiles.pop_back();
  ASSERT_EQ(link.arguments, "@VELM.RSP");

  // Ends before starts at the same instant: those two did not overlap.
  std::vector<std::pair<long long, int>> events;
  for (const ToolRun& run : compiles) {
    ASSERT_GE(run.end, run.start) << run.arguments;
    events.push_back({run.start, +1});
    events.push_back({run.end, -1});
    EXPECT_GT(link.start, run.end) << "linked before " << run.arguments << " ended";
  }
  std::sort(events.begin(), events.end());
  int running = 0;
  int most = 0;
  for (const auto& [time, change] : events) {
    running += change;
    most = std::max(most, running);
  }
  EXPECT_EQ(most, jobs);
}

INSTANTIATE_TEST_SUITE_P(Cases, JobsLimitTest,
                         ::testing::Values(JobsCase{"Two", "/F/J2", 2},
                                           JobsCase{"ThreeWithLeadingZero", "/F/J03", 3},
                                           JobsCase{"ProcessorCount", "/F/J", 0},
                                           JobsCase{"OnlineProcessorsOnTwoOfThem", "/F/J", 0, 2}),
                         test_support::CaseName());

}  // namespace
}  // namespace velm::e2e
