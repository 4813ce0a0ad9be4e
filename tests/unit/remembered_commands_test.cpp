// Commands remembered across runs in .velm_log: a module whose object was
// built by another command is compiled, a program linked by another command
// is linked, and what has no record adopts its command; only a command that
// succeeded is remembered, and the log is written once, when it changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/blocks.h"
#include "common/labelled_cases.h"
#include "depend/command_log.h"
#include "fake/fake_run.h"
#include "unit/project_harness.h"

namespace velm {
namespace {

const char* const kLogName = ".velm_log";
const std::string kMainCompile = "BC MAIN.BAS, MAIN.OBJ ;";
const std::string kUtilCompile = "BC UTIL.BAS, UTIL.OBJ /Z;";
const std::string kLink = "LINK @VELM.RSP";
const std::string kResponse = "MAIN.OBJ+\r\nUTIL.OBJ\r\nMAIN.EXE \r\n;\r\n";

// Every object of the project as the run finds it: written at 09:58, empty.
const EntryState kObjectState{At(9, 58), 0, 0};

struct Compiled {
  std::string object_file;
  std::string command;
  EntryState object_state = kObjectState;
};

// The log as the last run left it: the given records, in this order.
std::string Log(const std::vector<Compiled>& compiles,
                std::optional<std::pair<std::string, std::string>> link) {
  CommandLog log;
  std::vector<std::string_view> order;
  for (const Compiled& compiled : compiles) {
    log.Apply(NewCompileRecord{compiled.object_file, compiled.command, compiled.object_state, {}});
    order.push_back(compiled.object_file);
  }
  if (link) log.Apply(NewLinkRecord{"MAIN.EXE", link->first, link->second});
  return SerializeCommandLog(log, order);
}

const std::string kCurrentLog =
    Log({{"MAIN.OBJ", kMainCompile}, {"UTIL.OBJ", kUtilCompile}}, {{kLink, kResponse}});

struct LogCase {
  const char* name;
  std::string options_word;
  std::optional<std::string> log;  // none: no .velm_log
  std::function<void(FakeRun&)> change;
  std::vector<std::string> reasons;
  std::vector<std::string> commands;
  // The log afterwards; none: not written.
  std::optional<std::string> log_after;
};

// Cases print as their label when a test fails.
using test_support::PrintTo;

class RememberedCommandsTest : public ::testing::TestWithParam<LogCase> {};

// MAIN and UTIL /Z, up to date by their times.
TEST_P(RememberedCommandsTest, BuildsWhatAnotherCommandBuilt) {
  const LogCase& c = GetParam();
  FakeProject project({.sources = {"MAIN", "UTIL /Z"}});
  FakeRun& run = project.run;
  run.command_tail = "main /W" + c.options_word;
  if (c.log) run.files.AddFile(kLogName, *c.log, At(10, 0));
  if (c.change) c.change(run);

  run.Make();

  EXPECT_EQ(ReasonLines(run.console.plain_output), c.reasons);
  EXPECT_EQ(run.commands.Commands(), c.commands);
  const bool written = !run.files.replacements.empty();
  EXPECT_EQ(written, c.log_after.has_value());
  if (c.log_after) {
    EXPECT_EQ(run.files.files[kLogName].contents, *c.log_after);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RememberedCommandsTest,
    ::testing::Values(
        LogCase{"SameCommands", "", kCurrentLog, {}, {}, {}, std::nullopt},
        // Objects and a program built without a log: nothing is built, and
        // the commands become their records.
        LogCase{"NoLog", "", std::nullopt, {}, {}, {}, kCurrentLog},
        LogCase{"ACompileCommandChanged",
                "",
                Log({{"MAIN.OBJ", kMainCompile}, {"UTIL.OBJ", "BC UTIL.BAS, UTIL.OBJ /Y;"}},
                    {{kLink, kResponse}}),
                {},
                {"UTIL.OBJ was built by another command.", "a module was compiled."},
                {kUtilCompile, kLink},
                kCurrentLog},
        // The times come first: a newer source is the reason.
        LogCase{"ChangedAndNewer",
                "",
                Log({{"MAIN.OBJ", "BC OLD"}, {"UTIL.OBJ", kUtilCompile}}, {{kLink, kResponse}}),
                [](FakeRun& run) { run.files.files["MAIN.BAS"].stamp = At(10, 5); },
                {"MAIN.BAS is newer than MAIN.OBJ.", "a module was compiled."},
                {kMainCompile, kLink},
                kCurrentLog},
        // An object that is not as its compile left it was not made by the
        // command its record keeps (a run ended while the compiler wrote
        // it, another tool): of another size, or written again within the
        // same two seconds; that comes before the command.
        LogCase{"AnObjectOfAnotherSize",
                "",
                kCurrentLog,
                [](FakeRun& run) { run.files.files["UTIL.OBJ"].contents = "half"; },
                {"UTIL.OBJ was changed since velm built it.", "a module was compiled."},
                {kUtilCompile, kLink},
                Log({{"MAIN.OBJ", kMainCompile}, {"UTIL.OBJ", kUtilCompile, {At(9, 58), 0, 4}}},
                    {{kLink, kResponse}})},
        LogCase{"AnObjectWrittenAgainWithinItsStamp",
                "",
                kCurrentLog,
                [](FakeRun& run) { run.files.files["MAIN.OBJ"].fine_time = 1; },
                {"MAIN.OBJ was changed since velm built it.", "a module was compiled."},
                {kMainCompile, kLink},
                Log({{"MAIN.OBJ", kMainCompile, {At(9, 58), 1, 0}}, {"UTIL.OBJ", kUtilCompile}},
                    {{kLink, kResponse}})},
        LogCase{"AnObjectChangedAndBuiltByAnotherCommand",
                "",
                Log({{"MAIN.OBJ", kMainCompile}, {"UTIL.OBJ", "BC OLD"}}, {{kLink, kResponse}}),
                [](FakeRun& run) { run.files.files["UTIL.OBJ"].stamp = At(9, 56); },
                {"UTIL.OBJ was changed since velm built it.", "a module was compiled."},
                {kUtilCompile, kLink},
                Log({{"MAIN.OBJ", kMainCompile}, {"UTIL.OBJ", kUtilCompile, {At(9, 56), 0, 0}}},
                    {{kLink, kResponse}})},
        LogCase{"TheLinkerLineChanged",
                "",
                Log({{"MAIN.OBJ", kMainCompile}, {"UTIL.OBJ", kUtilCompile}},
                    {{"OLDLINK @VELM.RSP", kResponse}}),
                {},
                {"MAIN.EXE was linked by another command."},
                {kLink},
                kCurrentLog},
        LogCase{"TheResponseFileChanged",
                "",
                Log({{"MAIN.OBJ", kMainCompile}, {"UTIL.OBJ", kUtilCompile}},
                    {{kLink, "MAIN.OBJ\r\nMAIN.EXE \r\n;\r\n"}}),
                {},
                {"MAIN.EXE was linked by another command."},
                {kLink},
                kCurrentLog},
        // Records of objects the script does not name are kept.
        LogCase{"OtherRecordsStay",
                "",
                Log({{"MAIN.OBJ", kMainCompile}, {"OTHER.OBJ", "BC OTHER.BAS"}}, std::nullopt),
                {},
                {},
                {},
                Log({{"MAIN.OBJ", kMainCompile},
                     {"UTIL.OBJ", kUtilCompile},
                     {"OTHER.OBJ", "BC OTHER.BAS"}},
                    {{kLink, kResponse}})},
        // A failed compile leaves the record it had: the next run compiles
        // it again.
        LogCase{"AFailedCompileIsNotRemembered",
                "",
                Log({{"MAIN.OBJ", "BC OLD"}, {"UTIL.OBJ", kUtilCompile}}, {{kLink, kResponse}}),
                [](FakeRun& run) {
                  run.commands.outcomes.push_back({CommandOutcome::Kind::kExited, 2});
                },
                {"MAIN.OBJ was built by another command."},
                {kMainCompile},
                std::nullopt},
        LogCase{"AnInterruptedLinkIsNotRemembered",
                "",
                Log({{"MAIN.OBJ", kMainCompile}, {"UTIL.OBJ", kUtilCompile}},
                    {{"OLDLINK @VELM.RSP", kResponse}}),
                [](FakeRun& run) {
                  run.commands.outcomes.push_back({CommandOutcome::Kind::kInterrupted, 0});
                },
                {"MAIN.EXE was linked by another command."},
                {kLink},
                std::nullopt},
        // /F records every command it runs.
        LogCase{
            "ForceAllRecordsEveryCommand",
            "/F",
            Log({{"MAIN.OBJ", "BC OLD"}}, std::nullopt),
            {},
            {"/F compiles every module.", "/F compiles every module.", "a module was compiled."},
            {kMainCompile, kUtilCompile, kLink},
            kCurrentLog},
        // /L compiles nothing, so the compile records are not looked at.
        LogCase{"LinkOnlyLeavesTheCompileRecords",
                "/L",
                Log({{"MAIN.OBJ", "BC OLD"}}, {{kLink, kResponse}}),
                {},
                {},
                {},
                std::nullopt},
        // /C links nothing, so the link record stays.
        LogCase{"CompileOnlyLeavesTheLinkRecord",
                "/C",
                Log({{"MAIN.OBJ", kMainCompile}, {"UTIL.OBJ", kUtilCompile}},
                    {{"OLDLINK @VELM.RSP", kResponse}}),
                {},
                {},
                {},
                std::nullopt},
        // A dry run reads the log and writes none.
        LogCase{"DryRunWritesNothing",
                "/N",
                Log({{"MAIN.OBJ", "BC OLD"}, {"UTIL.OBJ", kUtilCompile}}, {{kLink, kResponse}}),
                {},
                {"MAIN.OBJ was built by another command.", "a module was compiled."},
                {},
                std::nullopt}),
    test_support::CaseName());

TEST(RememberedCommandsFile, AFailureToWriteItIsSaidBeforeTheReport) {
  FakeProject project({.sources = {"MAIN"}});
  FakeRun& run = project.run;
  run.command_tail = "main";
  run.files.failing_replace[kLogName] = "No space left on device";

  EXPECT_EQ(run.Make(), 0);

  EXPECT_EQ(run.console.plain_output,
            "Error:  Cannot write .velm_log: No space left on device\r\n" +
                test_blocks::CompletionReport("0"));
}

// What an earlier module of the run gave the log to keep counts for a later
// one at once: two modules of one object, the second with other options,
// compile the object for the second, though no log was there before.
TEST(RememberedCommandsInTheRun, ALaterModuleSeesWhatAnEarlierOneKept) {
  FakeProject project({.sources = {"MAIN", "MAIN /X"}});
  FakeRun& run = project.run;
  run.command_tail = "main /W";

  EXPECT_EQ(run.Make(), 0);

  EXPECT_EQ(ReasonLines(run.console.plain_output),
            (std::vector<std::string>{"MAIN.OBJ was built by another command.",
                                      "a module was compiled."}));
  EXPECT_EQ(run.commands.Commands(),
            (std::vector<std::string>{"BC MAIN.BAS, MAIN.OBJ /X;", kLink}));
  EXPECT_EQ(run.files.files[kLogName].contents,
            Log({{"MAIN.OBJ", "BC MAIN.BAS, MAIN.OBJ /X;"}},
                {{kLink, "MAIN.OBJ+\r\nMAIN.OBJ\r\nMAIN.EXE \r\n;\r\n"}}));
}

// A file that does not begin with the version line (an older velm's log,
// anything else of that name) counts as absent after its first bytes,
// however large it is, and is written anew.
TEST(RememberedCommandsFile, AnotherFileIsLeftAfterItsFirstLine) {
  const std::string older =
      "# velm command log 1\ncompile 8 23\nMAIN.OBJ\nBC MAIN.BAS, MAIN.OBJ ;\n";
  for (const std::string& start : {older, std::string(1 << 20, 'x')}) {
    SCOPED_TRACE(start.substr(0, 20));
    FakeProject project({.sources = {"MAIN", "UTIL /Z"}});
    FakeRun& run = project.run;
    run.command_tail = "main";
    run.files.AddFile(kLogName, start + std::string(1 << 20, '\n'), At(10, 0));

    EXPECT_EQ(run.Make(), 0);

    // The bytes taken are the behaviour here: however large the file, no
    // more of it is read than a version line would fill.
    EXPECT_LE(run.files.own_bytes_read, kCommandLogVersionLine.size());
    EXPECT_EQ(run.commands.Commands(), std::vector<std::string>{});
    EXPECT_EQ(run.files.files[kLogName].contents, kCurrentLog);
  }
}

// The log's read starts beside the script's, on a thread of its own; a run
// that ends before it needs the log never waits for it (the fake does side
// work when it is waited for, so it reads nothing here).
TEST(RememberedCommandsFile, IsReadBesideTheScriptAndWaitedForOnlyWhenWanted) {
  FakeProject project({.sources = {"MAIN", "GONE"}});
  for (const char* gone : {"GONE.BAS", "GONE.OBJ"}) project.Remove(gone);
  FakeRun& run = project.run;
  run.command_tail = "main";
  run.files.AddFile(kLogName, kCurrentLog, At(10, 0));

  EXPECT_EQ(run.Make(), 1);

  // The read was handed to a side thread, and the run that stopped before
  // it wanted the log never waited for it: the log was never read.
  EXPECT_EQ(run.side_threads.started, 1);
  EXPECT_EQ(std::find(run.files.lookups.begin(), run.files.lookups.end(), kLogName),
            run.files.lookups.end());
}

}  // namespace
}  // namespace velm
