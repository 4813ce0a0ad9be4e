// The compile and link stages: what they show, the commands they run, the
// response file the linker gets, and how each failure ends the run.

#include "make/compile_stage.h"
#include "make/link_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/blocks.h"
#include "common/labelled_cases.h"
#include "common/response_file_cases.h"
#include "fake/fake_run.h"
#include "unit/project_harness.h"

namespace velm {
namespace {

using test_blocks::CompileBlock;
using test_blocks::FatalStopLine;
using test_blocks::LinkBlock;

const char* const kResponseFile = "VELM.RSP";
const std::string kCompletionReport = test_blocks::CompletionReport("0");

// The project of two modules, MAIN.BAS /Q and UTIL, by default, each
// source older than its object. The executable is missing unless a test
// says otherwise, so a link is needed.
ProjectLayout StandardLayout() {
  return {.compiler = "CompilerName /A",
          .linker = "LinkerName /B",
          .sources = {"MAIN.BAS /Q", "UTIL"},
          .linked = false};
}

// A compiler that reports its work and writes the object of the module it
// compiles.
const FileStamp kCompiledAt = At(10, 7);
void CompilerTalks(FakeRun& run) {
  run.commands.on_command = [&run](const std::string& command) {
    if (command.rfind("CompilerName ", 0) != 0) return;
    run.console.WriteBytes("Compiled.\r\n");
    for (const char* module : {"MAIN", "UTIL"}) {
      if (command.find(std::string(module) + ".BAS") != std::string::npos) {
        run.files.AddFile(std::string(module) + ".OBJ", "compiled", kCompiledAt);
      }
    }
  };
}

struct CompileCase {
  const char* name;
  bool main_out_of_date;
  bool short_form;
  std::vector<std::string> commands;
};

class CompileBlockTest : public ::testing::TestWithParam<CompileCase> {};

TEST_P(CompileBlockTest, ShowsEachCompileAsItRunsIt) {
  const CompileCase& c = GetParam();
  FakeProject project(StandardLayout());
  project.Touch("UTIL.BAS", At(10, 5));
  if (c.main_out_of_date) project.Touch("MAIN.BAS", At(10, 6));
  project.make.options.short_compile_form = c.short_form;
  CompilerTalks(project.make.run);
  const Script& script = project.Read();

  ASSERT_EQ(project.make.Compile(script), std::nullopt);
  std::string shown;
  for (const std::string& command : c.commands) {
    shown += CompileBlock({.command = command, .output = "Compiled.\r\n"});
  }
  EXPECT_EQ(project.make.Output(), shown);
  EXPECT_EQ(project.make.run.commands.Commands(), c.commands);
  // Each object is looked up as its module is decided, in script order,
  // which the link stage then takes from the loop; a compiled one once more
  // when its compile has ended, so that its record holds what the compile
  // wrote.
  const std::vector<std::string> decided_main =
      c.main_out_of_date ? std::vector<std::string>{"MAIN.OBJ", "MAIN.OBJ"}
                         : std::vector<std::string>{"MAIN.OBJ"};
  std::vector<std::string> objects = decided_main;
  objects.insert(objects.end(), {"UTIL.OBJ", "UTIL.OBJ"});
  EXPECT_EQ(project.LookupsEndingIn(".OBJ"), objects);
  for (const char* compiled : {"MAIN.OBJ", "UTIL.OBJ"}) {
    if (std::string(compiled) == "MAIN.OBJ" && !c.main_out_of_date) continue;
    std::size_t cursor = 0;
    const CompileRecord* record = project.make.log.FindCompile(compiled, cursor);
    ASSERT_NE(record, nullptr) << compiled;
    EXPECT_EQ(record->object_state, (EntryState{kCompiledAt, 0, 8})) << compiled;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompileBlockTest,
    ::testing::Values(
        CompileCase{"OneModule", false, false, {"CompilerName /A UTIL.BAS, UTIL.OBJ ;"}},
        CompileCase{"OneModuleShortForm", false, true, {"CompilerName /A UTIL.BAS "}},
        CompileCase{
            "BothModules",
            true,
            false,
            {"CompilerName /A MAIN.BAS, MAIN.OBJ /Q;", "CompilerName /A UTIL.BAS, UTIL.OBJ ;"}},
        CompileCase{"BothModulesShortForm",
                    true,
                    true,
                    {"CompilerName /A MAIN.BAS /Q", "CompilerName /A UTIL.BAS "}}),
    test_support::CaseName());

TEST(CompileScreenTest, StatusTextIsBrightWhiteBehindOneBlank) {
  FakeProject project(StandardLayout());
  FakeConsole& console = project.make.run.console;
  console.plain_mode = false;
  project.Touch("UTIL.BAS", At(10, 5));
  const Script& script = project.Read();
  console.SetCursor(6, 1);
  ASSERT_EQ(project.make.Compile(script), std::nullopt);
  const FakeScreen& screen = console.screen;
  EXPECT_EQ(screen.RowText(6), " Compiling:  Press ESC to abort.");
  EXPECT_EQ(screen.Attr(6, 1), FakeScreen::kBlankAttribute);
  for (int column = 2; column <= 13; ++column) EXPECT_EQ(screen.Attr(6, column), 15);
  EXPECT_EQ(screen.Attr(6, 14), FakeScreen::kBlankAttribute);
  EXPECT_EQ(screen.RowText(8), "CompilerName /A UTIL.BAS, UTIL.OBJ ;");
}

struct SkippedCompileCase {
  const char* name;
  std::string compiler;
  std::string options;
};

class SkippedCompileTest : public ::testing::TestWithParam<SkippedCompileCase> {};

// A whole run, as the run leaves the module loop out: nothing compiled and
// nothing shown for it, no depfile read, and every object looked up by the
// link stage alone.
TEST_P(SkippedCompileTest, ShowsAndChecksNothing) {
  const SkippedCompileCase& c = GetParam();
  ProjectLayout layout = StandardLayout();
  layout.compiler = c.compiler;
  FakeProject project(layout);
  project.Touch("UTIL.BAS", At(10, 5));
  project.make.run.command_tail = "MAIN " + c.options;

  ASSERT_EQ(project.make.run.Make(), 0) << project.make.Output();
  EXPECT_EQ(project.make.Output(), LinkBlock() + kCompletionReport);
  EXPECT_EQ(project.make.run.commands.Commands(), std::vector<std::string>{"LinkerName @VELM.RSP"});
  // The script, its entries and the reference; the commands remembered;
  // then the objects once the response file is there.
  EXPECT_EQ(project.make.run.files.lookups,
            (std::vector<std::string>{"MAIN.BAS", "MAIN.BAS", "UTIL.BAS", "MAIN.EXE", "MAIN.OBJ",
                                      ".velm_log", "MAIN.OBJ", "UTIL.OBJ"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, SkippedCompileTest,
                         ::testing::Values(SkippedCompileCase{"LinkOnly", "CompilerName /A", "/L"},
                                           SkippedCompileCase{"EmptyCompilerLine", "", ""}),
                         test_support::CaseName());

using test_cases::ResponseFileCase;

class ResponseFileTest : public ::testing::TestWithParam<ResponseFileCase> {};

TEST_P(ResponseFileTest, HandsTheLinkerItsInputLineByLine) {
  const ResponseFileCase& c = GetParam();
  FakeProject project({.compiler = "CompilerName /A",
                       .linker = c.linker_line,
                       .sources = c.sources,
                       .objects = c.objects,
                       .libraries = c.libraries,
                       .linked = false});
  FakeFiles& files = project.make.run.files;
  for (const std::string& name : test_cases::kLinkInputFiles) {
    if (files.files.count(name) == 0) files.AddFile(name, "", At(9, 0));
  }
  // Left over from an earlier run: emptied, not appended to.
  files.AddFile(kResponseFile, "STALE.OBJ+\r\n", At(8, 0));
  project.make.options.map_file = c.map_file;

  ASSERT_EQ(project.CompileAndLink(), std::nullopt);
  EXPECT_EQ(project.make.Output(), LinkBlock());
  const std::vector<CommandRun>& runs = project.make.run.commands.runs;
  ASSERT_EQ(runs.size(), 1u);
  const CommandRun& link = runs[0];
  EXPECT_EQ(link.command, "LinkerName @VELM.RSP");
  EXPECT_FALSE(link.output_open);
  ASSERT_EQ(link.files.count(kResponseFile), 1u);
  EXPECT_EQ(link.files.at(kResponseFile).contents, CrLfLines(c.lines));
  EXPECT_EQ(files.files.count(kResponseFile), 0u);
  EXPECT_EQ(files.deletions, (std::vector<std::string>{kResponseFile}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ResponseFileTest,
                         ::testing::ValuesIn(test_cases::kResponseFileCases),
                         test_support::CaseName());

// A module's object, the program and its map take the name of the main
// module's source cut at the last dot of its last component: a dot in a
// folder's name, or an earlier dot in the file's own, is part of the name.
TEST(ResponseFileForTest, NamesCutAtTheLastDotOfTheLastComponent) {
  const std::vector<std::string> sources = {"v1.2/main.c", "../lib/lz4.c", "foo.test.c",
                                            "v1.2/util"};
  FakeProject project({.linker = "LINK /B", .sources = sources, .linked = false});
  for (const std::string& source : sources) {
    project.make.run.files.AddFile(source, "", At(9, 50));
  }
  project.make.run.files.AddFile("v1.2/util.BAS", "", At(9, 50));
  const Script& script = project.Read();
  Options options;
  options.map_file = true;

  EXPECT_EQ(ResponseFileText(ResponseFileFor(script, options)),
            CrLfLines({"v1.2/main.OBJ+", "../lib/lz4.OBJ+", "foo.test.OBJ+", "v1.2/util.OBJ",
                       "v1.2/main.EXE /B", "v1.2/main.MAP;"}));
}

struct QuietLinkCase {
  const char* name;
  std::string linker;
  bool compile_only;
  // The link stage runs, and so the response file is written and deleted.
  bool stage_runs;
};

class QuietLinkTest : public ::testing::TestWithParam<QuietLinkCase> {};

TEST_P(QuietLinkTest, ShowsNothingAndRunsNothing) {
  const QuietLinkCase& c = GetParam();
  ProjectLayout layout = StandardLayout();
  layout.linker = c.linker;
  layout.linked = true;
  FakeProject project(layout);
  FakeFiles& files = project.make.run.files;
  files.AddFile(kResponseFile, "KEEP\r\n", At(8, 0));
  project.make.options.compile_only = c.compile_only;

  ASSERT_EQ(project.CompileAndLink(), std::nullopt);
  EXPECT_EQ(project.make.Output(), "");
  EXPECT_TRUE(project.make.run.commands.runs.empty());
  if (c.stage_runs) {
    EXPECT_EQ(files.files.count(kResponseFile), 0u);
    EXPECT_EQ(files.deletions, (std::vector<std::string>{kResponseFile}));
  } else {
    EXPECT_EQ(files.files.at(kResponseFile).contents, "KEEP\r\n");
    EXPECT_TRUE(files.deletions.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuietLinkTest,
    ::testing::Values(QuietLinkCase{"CompileOnly", "LinkerName /B", true, false},
                      QuietLinkCase{"EmptyLinkerName", "", false, false},
                      QuietLinkCase{"NoLinkNeeded", "LinkerName /B", false, true}),
    test_support::CaseName());

// How a compile or link command can end, and whether that counts as Ctrl-C.
struct FailedOutcome {
  const char* name;
  CommandOutcome outcome;
  bool interrupted;
};

enum class Stage { kCompile, kLink };

class CommandFailureTest : public ::testing::TestWithParam<std::tuple<Stage, FailedOutcome>> {};

// Three modules, UTIL and MORE out of date: a failing compile of UTIL must
// keep MORE from being compiled. With the stage kLink nothing is out of date
// but the executable is missing, so only the linker runs.
TEST_P(CommandFailureTest, EndsTheRunWithItsMessage) {
  const auto& [stage, failure] = GetParam();
  ProjectLayout layout = StandardLayout();
  layout.compiler = "BC";
  layout.sources = {"MAIN", "UTIL", "MORE"};
  if (stage == Stage::kCompile) {
    layout.linked = true;
    layout.edited = {"UTIL.BAS", "MORE.BAS"};
  }
  FakeProject project(layout);
  project.make.run.commands.outcomes.push_back(failure.outcome);

  const MaybeStop stop = project.CompileAndLink();

  ASSERT_TRUE(stop.has_value());
  std::string cannot_run;
  if (failure.outcome.kind == CommandOutcome::Kind::kCouldNotStart) {
    cannot_run = "Error:  Cannot run /bin/sh\r\n";
  } else if (failure.outcome.kind == CommandOutcome::Kind::kTooLong) {
    cannot_run = "Error:  Command too long\r\n";
  }
  std::string message = stage == Stage::kCompile ? "Compile error in UTIL.BAS" : "Link error";
  if (failure.interrupted) message = "CTRL-C pressed";
  const std::string shown = project.make.Output() + Shown(*stop);
  const FakeFiles& files = project.make.run.files;
  if (stage == Stage::kCompile) {
    EXPECT_EQ(shown, CompileBlock({.command = "BC UTIL.BAS, UTIL.OBJ ;", .output = cannot_run}) +
                         FatalStopLine(message));
    EXPECT_EQ(project.make.run.commands.Commands(),
              (std::vector<std::string>{"BC UTIL.BAS, UTIL.OBJ ;"}));
    EXPECT_TRUE(files.deletions.empty());
  } else {
    EXPECT_EQ(shown, LinkBlock({.output = cannot_run}) + FatalStopLine(message));
    EXPECT_EQ(project.make.run.commands.Commands(),
              (std::vector<std::string>{"LinkerName @VELM.RSP"}));
    EXPECT_EQ(files.deletions, (std::vector<std::string>{kResponseFile}));
  }
  EXPECT_EQ(files.files.count(kResponseFile), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandFailureTest,
    ::testing::Combine(
        ::testing::Values(Stage::kCompile, Stage::kLink),
        ::testing::Values(
            FailedOutcome{"Exited1", {CommandOutcome::Kind::kExited, 1}, false},
            FailedOutcome{"Exited2", {CommandOutcome::Kind::kExited, 2}, false},
            FailedOutcome{"Interrupted", {CommandOutcome::Kind::kInterrupted, 0}, true},
            FailedOutcome{"SignalledByTerm", {CommandOutcome::Kind::kSignaled, SIGTERM}, false},
            FailedOutcome{"CouldNotStart", {CommandOutcome::Kind::kCouldNotStart, 0}, false},
            FailedOutcome{"TooLong", {CommandOutcome::Kind::kTooLong, 0}, false})),
    [](const ::testing::TestParamInfo<std::tuple<Stage, FailedOutcome>>& info) {
      return std::string(std::get<0>(info.param) == Stage::kCompile ? "Compile" : "Link") +
             std::get<1>(info.param).name;
    });

// The files a compile writes, handed with its command: the platform deletes
// a partial object and its depfile when the compile does not succeed, and
// leaves an object the compile did not touch.
struct PartialObjectCase {
  const char* name;
  std::string options_word;
  bool compiler_writes;  // the failing compile of UTIL rewrites its object
};

class PartialObjectTest : public ::testing::TestWithParam<PartialObjectCase> {};

TEST_P(PartialObjectTest, TheCompileHandsOnTheObjectAndItsDepfile) {
  const PartialObjectCase& c = GetParam();
  FakeRun run;
  run.console.plain_mode = true;
  run.command_tail = "MAIN " + c.options_word;
  run.files.AddFile("MAIN.BAS", CrLfLines(MakeScript({.sources = {"MAIN", "UTIL"}})), At(9, 50));
  run.files.AddFile("UTIL.BAS", "", At(10, 5));
  run.files.AddFile("MAIN.OBJ", "", At(9, 58));
  run.files.AddFile("UTIL.OBJ", "old object", At(9, 58));
  run.files.AddFile("UTIL.d", "UTIL.OBJ: UTIL.BAS\n", At(9, 58));
  const CommandOutcome failed{CommandOutcome::Kind::kExited, 1};
  run.commands.outcomes.push_back(failed);
  run.commands.started_scripts.push_back({"", failed, 0, false});
  if (c.compiler_writes) {
    run.commands.on_command = [&run](const std::string&) {
      run.files.AddFile("UTIL.OBJ", "half an obj", At(10, 6));
    };
  }

  EXPECT_EQ(run.Make(), 1);

  ASSERT_EQ(run.commands.runs.size(), 1u);
  EXPECT_EQ(run.commands.runs[0].outputs, (CommandOutputs{"UTIL.OBJ", "UTIL.d"}));
  EXPECT_EQ(run.files.files.count("UTIL.OBJ"), c.compiler_writes ? 0u : 1u);
  EXPECT_EQ(run.files.files.count("UTIL.d"), c.compiler_writes ? 0u : 1u);
  EXPECT_EQ(run.files.files.count("MAIN.OBJ"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PartialObjectTest,
                         ::testing::Values(PartialObjectCase{"OneAtATime", "", true},
                                           PartialObjectCase{"BesideEachOther", "/J2", true},
                                           PartialObjectCase{"UntouchedObjectStays", "", false},
                                           PartialObjectCase{"UntouchedObjectStaysBesideEachOther",
                                                             "/J2", false}),
                         test_support::CaseName());

// A source with the name a depfile would have (a D source, UTIL.d, whose
// object is UTIL.OBJ) is no depfile: the failed compile's partial object
// goes, the source stays.
TEST(PartialObjectTest, ASourceOfTheDepfilesNameIsNoOutput) {
  for (const std::string options_word : {"", "/J2"}) {
    SCOPED_TRACE(options_word);
    FakeRun run;
    run.console.plain_mode = true;
    run.command_tail = "MAIN " + options_word;
    run.files.AddFile("MAIN.BAS", CrLfLines(MakeScript({.sources = {"MAIN", "UTIL.d"}})),
                      At(9, 50));
    run.files.AddFile("UTIL.d", "void main() {}\n", At(10, 5));
    run.files.AddFile("MAIN.OBJ", "", At(9, 58));
    run.files.AddFile("UTIL.OBJ", "old object", At(9, 58));
    const CommandOutcome failed{CommandOutcome::Kind::kExited, 1};
    run.commands.outcomes.push_back(failed);
    run.commands.started_scripts.push_back({"", failed, 0, false});
    run.commands.on_command = [&run](const std::string&) {
      run.files.AddFile("UTIL.OBJ", "half an obj", At(10, 6));
    };

    EXPECT_EQ(run.Make(), 1);

    ASSERT_EQ(run.commands.runs.size(), 1u);
    EXPECT_EQ(run.commands.runs[0].outputs, CommandOutputs{"UTIL.OBJ"});
    EXPECT_EQ(run.files.files.count("UTIL.OBJ"), 0u);
    EXPECT_EQ(run.files.files.count("UTIL.d"), 1u) << "the source was deleted";
  }
}

struct UnwritableCase {
  const char* name;
  std::function<void(FakeFiles&)> spoil;
  bool link_needed;
  // A file was created, so a partial one must go; else the file that stood
  // there is left as it was.
  bool deleted;
  std::string reason;  // as the files give it
};

class UnwritableResponseFileTest : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableResponseFileTest, StopsBeforeTheLinkerRuns) {
  const UnwritableCase& c = GetParam();
  ProjectLayout layout = StandardLayout();
  layout.linked = !c.link_needed;
  FakeProject project(layout);
  FakeFiles& files = project.make.run.files;
  c.spoil(files);

  const MaybeStop stop = project.CompileAndLink();

  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(project.make.Output() + Shown(*stop),
            FatalStopLine("Cannot write VELM.RSP: " + c.reason));
  EXPECT_TRUE(project.make.run.commands.runs.empty());
  if (c.deleted) {
    EXPECT_EQ(files.deletions, (std::vector<std::string>{kResponseFile}));
    EXPECT_EQ(files.files.count(kResponseFile), 0u);
  } else {
    EXPECT_TRUE(files.deletions.empty());
    EXPECT_EQ(files.files.at(kResponseFile).contents, "TARGET\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableResponseFileTest,
    ::testing::Values(
        // As a symbolic link would be: the file it names stays as it was.
        UnwritableCase{"CreateRefused",
                       [](FakeFiles& files) {
                         files.AddFile(kResponseFile, "TARGET\r\n", At(8, 0));
                         files.refuse_create[kResponseFile] = "it is a symbolic link";
                       },
                       true, false, "it is a symbolic link"},
        UnwritableCase{"WriteFails",
                       [](FakeFiles& files) { files.write_capacity[kResponseFile] = 12; }, true,
                       true, "No space left on device"},
        UnwritableCase{"WriteFailsThoughNoLinkIsNeeded",
                       [](FakeFiles& files) { files.write_capacity[kResponseFile] = 0; }, false,
                       true, "No space left on device"},
        UnwritableCase{"CloseFails",
                       [](FakeFiles& files) { files.failing_close.insert(kResponseFile); }, true,
                       true, "Input/output error"}),
    test_support::CaseName());

// Every missing file is named while the script is read; the whole run then
// rings the bell and ends before anything is compiled, linked or looked up.
TEST(MissingFileTest, BeepsAndEndsBeforeAnyCompile) {
  ProjectLayout layout = StandardLayout();
  layout.sources = {"MAIN", "GONE"};
  FakeProject read_only(layout);
  for (const char* gone : {"GONE.BAS", "GONE.OBJ"}) read_only.Remove(gone);
  read_only.Touch("MAIN.BAS", At(10, 30));
  const OrStop<Script> read = read_only.make.Read();
  ASSERT_FALSE(read.stopped());
  EXPECT_EQ(read_only.make.Output(), "Error:  Cannot find GONE.BAS\r\n");
  EXPECT_TRUE(read->reported_missing);

  FakeProject project(layout);
  for (const char* gone : {"GONE.BAS", "GONE.OBJ"}) project.Remove(gone);
  project.Touch("MAIN.BAS", At(10, 30));
  project.make.run.command_tail = "MAIN";
  EXPECT_EQ(project.make.run.Make(), 1);
  EXPECT_EQ(project.make.Output(), "Error:  Cannot find GONE.BAS\r\n\a");
  EXPECT_TRUE(project.make.run.commands.runs.empty());
  // The script itself, then what reading it looked up, and nothing more.
  std::vector<std::string> lookups = {"MAIN.BAS"};
  lookups.insert(lookups.end(), read_only.make.run.files.lookups.begin(),
                 read_only.make.run.files.lookups.end());
  EXPECT_EQ(project.make.run.files.lookups, lookups);
  EXPECT_EQ(project.make.run.files.files.count(kResponseFile), 0u);
}

struct EscapeCase {
  const char* name;
  std::vector<int> keys;
  bool main_out_of_date;
  std::vector<std::string> commands;
  bool stops;
};

class EscapeTest : public ::testing::TestWithParam<EscapeCase> {};

// Three modules; UTIL and MORE out of date.
TEST_P(EscapeTest, TypedAheadStopsAfterTheNextModuleCheck) {
  const EscapeCase& c = GetParam();
  ProjectLayout layout = StandardLayout();
  layout.compiler = "BC";
  layout.sources = {"MAIN", "UTIL", "MORE"};
  layout.linked = true;
  layout.edited = {"UTIL.BAS", "MORE.BAS"};
  FakeProject project(layout);
  if (c.main_out_of_date) project.Touch("MAIN.BAS", At(10, 5));
  project.make.run.console.keys.assign(c.keys.begin(), c.keys.end());

  const MaybeStop stop = project.CompileAndLink();

  EXPECT_EQ(project.make.run.commands.Commands(), c.commands);
  if (c.stops) {
    ASSERT_TRUE(stop.has_value());
    const std::string shown = project.make.Output() + Shown(*stop);
    const std::string escape = FatalStopLine("ESC pressed");
    ASSERT_GE(shown.size(), escape.size());
    EXPECT_EQ(shown.substr(shown.size() - escape.size()), escape);
    EXPECT_TRUE(project.make.run.files.deletions.empty());
  } else {
    EXPECT_EQ(stop, std::nullopt);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeTest,
    ::testing::Values(
        EscapeCase{"AfterAModuleThatNeededNoCompile", {27}, false, {}, true},
        EscapeCase{"AfterTheFirstCompile", {27}, true, {"BC MAIN.BAS, MAIN.OBJ ;"}, true},
        EscapeCase{
            "OneModuleLaterBehindAnotherKey", {'x', 27}, false, {"BC UTIL.BAS, UTIL.OBJ ;"}, true},
        EscapeCase{"NotNoticedAfterTheLastModule",
                   {'x', 'y', 'z', 27},
                   false,
                   {"BC UTIL.BAS, UTIL.OBJ ;", "BC MORE.BAS, MORE.OBJ ;", "LinkerName @VELM.RSP"},
                   false}),
    test_support::CaseName());

}  // namespace
}  // namespace velm
