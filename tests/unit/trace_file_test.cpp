// /T in whole runs on the fakes: velm_trace.json is written when the run
// ends, completed or stopped, for a run that ran a command, and a failure
// to write it is told before the completion report.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/blocks.h"
#include "common/labelled_cases.h"
#include "driver/trace_file.h"
#include "fake/fake_run.h"
#include "unit/project_harness.h"

namespace velm {
namespace {

using test_blocks::CompileBlock;
using test_blocks::FatalStopLine;
using test_blocks::LinkBlock;

constexpr const char* kTraceFile = "velm_trace.json";
const std::string kCompileUtil = "BC UTIL.BAS, UTIL.OBJ ;";

// The event of a command, as the file holds it on a line of its own.
std::string Event(const std::string& name, const std::string& category, int start, int duration,
                  const std::string& command, const std::string& status) {
  return "  {\"name\": \"" + name + "\", \"cat\": \"" + category +
         "\", \"ph\": \"X\", \"ts\": " + std::to_string(start) +
         ", \"dur\": " + std::to_string(duration) +
         ", \"pid\": 1, \"tid\": 0, \"args\": {\"command\": \"" + command +
         "\", \"status\": " + status + "}}";
}

// MAIN and UTIL, both up to date, and the executable: a run compiles and
// links only what a case changes. Each command runs for a millisecond on
// the fake clock.
struct Project : FakeProject {
  explicit Project(const std::string& tail) {
    run.command_tail = tail;
    run.clock.microseconds = 40000;
    commands.on_command = [this](const std::string&) {
      run.clock.microseconds += 1000;
      trace_while_commands_ran = trace_while_commands_ran || files.files.count(kTraceFile) != 0;
    };
  }

  void UtilChanged() { Touch("UTIL.BAS", At(10, 5)); }

  std::optional<std::string> Trace() const {
    const auto found = files.files.find(kTraceFile);
    if (found == files.files.end()) return std::nullopt;
    return found->second.contents;
  }

  // Whether a trace file stood while a command ran.
  bool trace_while_commands_ran = false;
};

TEST(TraceFileTest, ACompletedRunWritesEveryCommandItRan) {
  Project project("main /T");
  project.UtilChanged();

  EXPECT_EQ(project.run.Make(), 0);

  // Written once the run has ended, not as its commands run.
  EXPECT_FALSE(project.trace_while_commands_ran);
  EXPECT_EQ(project.Trace(), "{\"traceEvents\": [\n" +
                                 Event("velm", "run", 0, 2000, "velm main /T", "\"completed\"") +
                                 ",\n" + Event("UTIL.BAS", "compile", 0, 1000, kCompileUtil, "0") +
                                 ",\n" +
                                 Event("MAIN.EXE", "link", 1000, 1000, "LINK @VELM.RSP", "0") +
                                 "\n], \"displayTimeUnit\": \"ms\"}\n");
  EXPECT_EQ(project.run.console.plain_output, CompileBlock({.command = kCompileUtil}) +
                                                  LinkBlock() + test_blocks::CompletionReport("0"));
}

TEST(TraceFileTest, AStoppedRunWritesItWithItsStop) {
  Project project("main /T");
  project.UtilChanged();
  project.run.commands.outcomes.push_back({CommandOutcome::Kind::kExited, 3});

  EXPECT_EQ(project.run.Make(), 1);

  EXPECT_EQ(project.Trace(),
            "{\"traceEvents\": [\n" +
                Event("velm", "run", 0, 1000, "velm main /T", "\"Compile error in UTIL.BAS\"") +
                ",\n" + Event("UTIL.BAS", "compile", 0, 1000, kCompileUtil, "3") +
                "\n], \"displayTimeUnit\": \"ms\"}\n");
}

struct NoTraceCase {
  const char* name;
  std::string tail;
  bool util_changed;
};

void PrintTo(const NoTraceCase& c, std::ostream* out) { *out << c.name; }

class NoTraceFileTest : public ::testing::TestWithParam<NoTraceCase> {};

// The file is left as it was: nothing ran that it could show, or it was
// not asked for.
TEST_P(NoTraceFileTest, LeavesTheFileAsItWas) {
  const NoTraceCase& c = GetParam();
  Project project(c.tail);
  if (c.util_changed) project.UtilChanged();
  project.run.files.AddFile(kTraceFile, "earlier", At(8, 0));

  EXPECT_EQ(project.run.Make(), 0);

  EXPECT_EQ(project.Trace(), "earlier");
  EXPECT_EQ(project.File(kTraceFile).stamp, At(8, 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, NoTraceFileTest,
                         ::testing::Values(NoTraceCase{"NothingRan", "main /T", false},
                                           NoTraceCase{"DryRun", "main /T/N", true},
                                           NoTraceCase{"NotAskedFor", "main", true}),
                         test_support::CaseName());

TEST(TraceFileTest, AFailureToWriteItIsToldBeforeTheReportAndTheRunStands) {
  Project project("main /T");
  project.UtilChanged();
  project.run.files.failing_replace.emplace(kTraceFile, "No space left on device");

  EXPECT_EQ(project.run.Make(), 0);

  EXPECT_EQ(project.run.console.plain_output,
            CompileBlock({.command = kCompileUtil}) + LinkBlock() +
                "Error:  Cannot write velm_trace.json: No space left on device\r\n" +
                test_blocks::CompletionReport("0"));
  EXPECT_EQ(project.Trace(), std::nullopt);
}

TEST(TraceFileTest, TheUnwritableLineNamesTheReason) {
  EXPECT_EQ(TraceUnwritableLine("it is a symbolic link"),
            "Error:  Cannot write velm_trace.json: it is a symbolic link");
}

}  // namespace
}  // namespace velm
