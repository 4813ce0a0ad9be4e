// /T: each command the run ran, with the slot it ran in and its times on
// the run's monotonic clock, as the compile and link stages record them,
// and the bytes of velm_trace.json that show them.

#include "make/run_trace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "make/trace_events.h"
#include "unit/project_harness.h"

namespace velm {
namespace {

using Kind = CommandOutcome::Kind;

// What a test compares of a traced command.
struct Traced {
  std::string name;
  TraceCategory category;
  std::int64_t start;
  std::int64_t duration;
  int slot;
  Kind kind;
  int code;

  bool operator==(const Traced&) const = default;
};

void PrintTo(const Traced& t, std::ostream* out) {
  *out << t.name << (t.category == TraceCategory::kLink ? " link" : " compile") << " at " << t.start
       << " for " << t.duration << " in slot " << t.slot << ", outcome " << static_cast<int>(t.kind)
       << "/" << t.code;
}

std::vector<Traced> Seen(const RunTrace& trace) {
  std::vector<Traced> seen;
  for (const TracedCommand& command : trace.Commands()) {
    seen.push_back({command.name, command.category, command.start, command.duration, command.slot,
                    command.outcome.kind, command.outcome.code});
  }
  return seen;
}

TEST(RunTraceTest, ACommandTakesTheLowestSlotFreeAndItsTimesFromTheRunsStart) {
  FakeClock clock;
  clock.microseconds = 5000;
  RunTrace trace(clock, 5000, true);

  clock.microseconds = 5100;
  const TraceStart a = trace.Begin();
  const TraceStart b = trace.Begin();
  EXPECT_EQ(a.slot, 0);
  EXPECT_EQ(b.slot, 1);
  clock.microseconds = 5300;
  trace.End(a, "a.c", TraceCategory::kCompile, "cc a.c", {});
  const TraceStart c = trace.Begin();
  EXPECT_EQ(c.slot, 0) << "a's slot, free again";
  const TraceStart d = trace.Begin();
  EXPECT_EQ(d.slot, 2);
  trace.Abandon(d);
  clock.microseconds = 5900;
  trace.End(b, "b.c", TraceCategory::kCompile, "cc b.c", {Kind::kExited, 1});
  EXPECT_EQ(trace.Begin().slot, 1) << "the lowest of those free";
  trace.End(c, "c.c", TraceCategory::kCompile, "cc c.c", {Kind::kInterrupted, 2});
  EXPECT_EQ(trace.Now(), 900);

  // In the order they began, at one moment by slot; the abandoned one not.
  EXPECT_EQ(Seen(trace), (std::vector<Traced>{
                             {"a.c", TraceCategory::kCompile, 100, 200, 0, Kind::kExited, 0},
                             {"b.c", TraceCategory::kCompile, 100, 800, 1, Kind::kExited, 1},
                             {"c.c", TraceCategory::kCompile, 300, 600, 0, Kind::kInterrupted, 2},
                         }));
}

TEST(RunTraceTest, OffItRecordsNothing) {
  FakeClock clock;
  clock.microseconds = 7000;
  RunTrace trace(clock, 1000, false);
  const TraceStart start = trace.Begin();
  trace.End(start, "a.c", TraceCategory::kCompile, "cc a.c", {});
  EXPECT_EQ(trace.Now(), 0);
  EXPECT_TRUE(trace.Commands().empty());
}

// Modules A to D, each out of date, and no executable: compiled, then
// linked.
struct Project : FakeProject {
  explicit Project(int jobs)
      : FakeProject({.sources = {"A", "B", "C", "D"},
                     .linked = false,
                     .edited = {"A.BAS", "B.BAS", "C.BAS", "D.BAS"}}) {
    make.options.jobs = jobs;
  }
};

// A compile's start is read as the run hands it over, its end as the run
// learns of it; here the clock moves only as compiles are seen to end.
TEST(TracedRunTest, CompilesBesideEachOtherTakeTheSlotsFreed) {
  Project project(2);
  project.make.options.keep_going = true;
  project.make.run.commands.started_scripts = {
      {"", {}, 0}, {"", {Kind::kExited, 1}, 0}, {"", {}, 0}, {"", {}, 0}};
  // B ends first and C takes its slot; then A ends, and D takes slot 0.
  project.make.run.commands.finish_order = {1, 0, 2, 3};
  const std::map<int, std::int64_t> ends = {{1, 300}, {0, 800}, {2, 1000}, {3, 1200}};
  FakeClock& clock = project.make.run.clock;
  project.make.run.commands.on_finish = [&clock, ends](int index) {
    clock.microseconds = ends.at(index);
  };

  project.CompileAndLink();

  EXPECT_EQ(Seen(project.make.trace),
            (std::vector<Traced>{
                {"A.BAS", TraceCategory::kCompile, 0, 800, 0, Kind::kExited, 0},
                {"B.BAS", TraceCategory::kCompile, 0, 300, 1, Kind::kExited, 1},
                {"C.BAS", TraceCategory::kCompile, 300, 700, 1, Kind::kExited, 0},
                {"D.BAS", TraceCategory::kCompile, 800, 400, 0, Kind::kExited, 0},
            }));
}

TEST(TracedRunTest, OneCommandAfterAnotherRunsInSlotZeroAndTheLinkIsTracedToo) {
  Project project(1);
  FakeClock& clock = project.make.run.clock;
  // The n-th command runs for n times 100 microseconds.
  const std::vector<CommandRun>& runs = project.make.run.commands.runs;
  project.make.run.commands.on_command = [&clock, &runs](const std::string&) {
    clock.microseconds += 100 * static_cast<std::int64_t>(runs.size());
  };

  project.CompileAndLink();

  EXPECT_EQ(Seen(project.make.trace),
            (std::vector<Traced>{
                {"A.BAS", TraceCategory::kCompile, 0, 100, 0, Kind::kExited, 0},
                {"B.BAS", TraceCategory::kCompile, 100, 200, 0, Kind::kExited, 0},
                {"C.BAS", TraceCategory::kCompile, 300, 300, 0, Kind::kExited, 0},
                {"D.BAS", TraceCategory::kCompile, 600, 400, 0, Kind::kExited, 0},
                {"A.EXE", TraceCategory::kLink, 1000, 500, 0, Kind::kExited, 0},
            }));
}

// A start the system refused never ran: it is traced once it has, in the
// slot free then.
TEST(TracedRunTest, ARefusedStartIsTracedAsItRunsAgain) {
  Project project(2);
  project.make.run.commands.started_scripts = {
      {"", {}, 1}, {"", {Kind::kNoResources, 24, "Too many open files"}, 0, true},
      {"", {}, 0}, {"", {}, 0},
      {"", {}, 0},
  };
  FakeClock& clock = project.make.run.clock;
  project.make.run.commands.on_finish = [&clock](int) { clock.microseconds += 10; };

  project.CompileAndLink();

  std::vector<std::string> traced;
  for (const TracedCommand& command : project.make.trace.Commands()) {
    traced.push_back(command.name + " at " + std::to_string(command.start) + " in " +
                     std::to_string(command.slot));
  }
  // The refusal is seen at 10 and A's end at 20: B starts again then, in
  // the lowest slot free. It ends at 30, and C and D start.
  EXPECT_EQ(traced,
            (std::vector<std::string>{"A.BAS at 0 in 0", "B.BAS at 20 in 0", "C.BAS at 30 in 0",
                                      "D.BAS at 30 in 1", "A.EXE at 50 in 0"}));
}

TEST(TraceEventsTextTest, OneEventALineTheRunsFirst) {
  const std::vector<TracedCommand> commands = {
      {"main.c", TraceCategory::kCompile, "cc -c main.c", 12, 3400, 0, {}},
      {"util\".c", TraceCategory::kCompile, "cc -c \"util\\\".c\"", 20, 50, 1, {Kind::kExited, 2}},
      {"a.c", TraceCategory::kCompile, "cc a.c", 30, 5, 2, {Kind::kInterrupted, 130}},
      {"b.c", TraceCategory::kCompile, "cc b.c", 31, 5, 3, {Kind::kSignaled, 11}},
      {"c.c", TraceCategory::kCompile, "cc c.c", 32, 0, 4, {Kind::kCouldNotStart, 2}},
      {"d.c", TraceCategory::kCompile, "cc d.c\x01", 33, 0, 5, {Kind::kTooLong, 7}},
      {"main", TraceCategory::kLink, "velm-link @VELM.RSP", 4000, 700, 0, {}},
  };
  const TracedRun run{"velm main.c /2/J6/T", "Compile error in util\".c", 5000};

  EXPECT_EQ(
      TraceEventsText(run, commands),
      "{\"traceEvents\": [\n"
      "  {\"name\": \"velm\", \"cat\": \"run\", \"ph\": \"X\", \"ts\": 0, \"dur\": 5000, \"pid\": "
      "1, \"tid\": 0, \"args\": {\"command\": \"velm main.c /2/J6/T\", \"status\": \"Compile "
      "error in util\\\".c\"}},\n"
      "  {\"name\": \"main.c\", \"cat\": \"compile\", \"ph\": \"X\", \"ts\": 12, \"dur\": 3400, "
      "\"pid\": 1, \"tid\": 0, \"args\": {\"command\": \"cc -c main.c\", \"status\": 0}},\n"
      "  {\"name\": \"util\\\".c\", \"cat\": \"compile\", \"ph\": \"X\", \"ts\": 20, \"dur\": 50, "
      "\"pid\": 1, \"tid\": 1, \"args\": {\"command\": \"cc -c \\\"util\\\\\\\".c\\\"\", "
      "\"status\": 2}},\n"
      "  {\"name\": \"a.c\", \"cat\": \"compile\", \"ph\": \"X\", \"ts\": 30, \"dur\": 5, \"pid\": "
      "1, \"tid\": 2, \"args\": {\"command\": \"cc a.c\", \"status\": \"interrupted\"}},\n"
      "  {\"name\": \"b.c\", \"cat\": \"compile\", \"ph\": \"X\", \"ts\": 31, \"dur\": 5, \"pid\": "
      "1, \"tid\": 3, \"args\": {\"command\": \"cc b.c\", \"status\": \"signal 11\"}},\n"
      "  {\"name\": \"c.c\", \"cat\": \"compile\", \"ph\": \"X\", \"ts\": 32, \"dur\": 0, \"pid\": "
      "1, \"tid\": 4, \"args\": {\"command\": \"cc c.c\", \"status\": \"not started\"}},\n"
      "  {\"name\": \"d.c\", \"cat\": \"compile\", \"ph\": \"X\", \"ts\": 33, \"dur\": 0, \"pid\": "
      "1, \"tid\": 5, \"args\": {\"command\": \"cc d.c\\u0001\", \"status\": \"too long\"}},\n"
      "  {\"name\": \"main\", \"cat\": \"link\", \"ph\": \"X\", \"ts\": 4000, \"dur\": 700, "
      "\"pid\": 1, \"tid\": 0, \"args\": {\"command\": \"velm-link @VELM.RSP\", \"status\": "
      "0}}\n"
      "], \"displayTimeUnit\": \"ms\"}\n");
}

}  // namespace
}  // namespace velm
