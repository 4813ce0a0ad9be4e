// The compile and link stages: what they show, the commands they run, the
// response file the linker gets, and how each failure ends the run.

#include "build/compile_stage.h"
#include "build/link_stage.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/response_file_cases.h"
#include "script/parser.h"
#include "unit/script_run.h"

namespace velm {
namespace {

const char* const kCompileHeader = " Compiling:  Press ESC to abort.\r\n\r\n";
const char* const kLinkHeader = " Linking:  Press CTRL-C to abort.\r\n";
const char* const kResponseFile = "VELM.RSP";

// A project of two modules, MAIN.BAS /Q and UTIL, by default, with
// every file the tests name present and each source older than its object.
// The executable is missing unless a test adds it, so a link is needed.
struct Project {
  explicit Project(ScriptParts parts = StandardParts()) {
    run.SetScript(MakeScript(parts));
    run.fake.files["MAIN.BAS"].stamp = At(9, 50);
    for (const char* name : {"UTIL.BAS", "MORE.BAS"}) run.fake.AddFile(name, "", At(9, 50));
    for (const char* name : {"MAIN.OBJ", "UTIL.OBJ", "MORE.OBJ", "EXTRA.OBJ", "SPARE.OBJ"}) {
      run.fake.AddFile(name, "", At(9, 58));
    }
    for (const char* name : {"TOOLS.LIB", "MATH.LIB"}) run.fake.AddFile(name, "", At(9, 0));
  }

  static ScriptParts StandardParts() {
    return {.compiler = "CompilerName /A", .linker = "LinkerName /B",
            .sources = {"MAIN.BAS /Q", "UTIL"}};
  }

  void Touch(const std::string& name, FileStamp stamp) { run.fake.files[name].stamp = stamp; }

  // Parses the script; what the stages show is then all of plain_output.
  void Parse() {
    ASSERT_EQ(run.Run(ParseScript), std::nullopt) << run.fake.plain_output;
    run.fake.plain_output.clear();
  }

  ScriptRun run;
};

// A compiler that reports its work.
void CompilerTalks(FakePlatform& fake) {
  fake.on_command = [&fake](const std::string& command) {
    if (command.rfind("CompilerName ", 0) == 0) fake.WritePlain("Compiled.\r\n");
  };
}

struct CompileCase {
  const char* name;
  bool main_out_of_date;
  int short_form;
  std::vector<std::string> commands;
};

class CompileBlockTest : public ::testing::TestWithParam<CompileCase> {};

TEST_P(CompileBlockTest, ShowsEachCompileAsItRunsIt) {
  const CompileCase& c = GetParam();
  Project project;
  project.Touch("UTIL.BAS", At(10, 5));
  if (c.main_out_of_date) project.Touch("MAIN.BAS", At(10, 6));
  project.run.state.ShortCompileForm = c.short_form;
  CompilerTalks(project.run.fake);
  project.Parse();

  ASSERT_EQ(project.run.Run(CompileStage), std::nullopt);
  std::string shown;
  for (const std::string& command : c.commands) {
    shown += kCompileHeader + command + "\r\nCompiled.\r\n\r\n";
  }
  EXPECT_EQ(project.run.fake.plain_output, shown);
  EXPECT_EQ(project.run.fake.Commands(), c.commands);
  EXPECT_TRUE(project.run.state.ObjectsChecked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompileBlockTest,
    ::testing::Values(
        CompileCase{"OneModule", false, 0, {"CompilerName /A UTIL.BAS, UTIL.OBJ ;"}},
        CompileCase{"OneModuleShortForm", false, 1, {"CompilerName /A UTIL.BAS "}},
        CompileCase{"BothModules", true, 0,
                    {"CompilerName /A MAIN.BAS, MAIN.OBJ /Q;",
                     "CompilerName /A UTIL.BAS, UTIL.OBJ ;"}},
        CompileCase{"BothModulesShortForm", true, 1,
                    {"CompilerName /A MAIN.BAS /Q", "CompilerName /A UTIL.BAS "}}),
    [](const ::testing::TestParamInfo<CompileCase>& info) { return info.param.name; });

TEST(CompileScreenTest, StatusTextIsBrightWhiteBehindOneBlank) {
  Project project;
  project.run.fake.plain_mode = false;
  project.Touch("UTIL.BAS", At(10, 5));
  project.Parse();
  project.run.fake.SetCursor(6, 1);
  ASSERT_EQ(project.run.Run(CompileStage), std::nullopt);
  const FakeScreen& screen = project.run.fake.screen;
  EXPECT_EQ(screen.RowText(6), " Compiling:  Press ESC to abort.");
  EXPECT_EQ(screen.Attr(6, 1), FakeScreen::kBlankAttribute);
  for (int column = 2; column <= 13; ++column) EXPECT_EQ(screen.Attr(6, column), 15);
  EXPECT_EQ(screen.Attr(6, 14), FakeScreen::kBlankAttribute);
  EXPECT_EQ(screen.RowText(8), "CompilerName /A UTIL.BAS, UTIL.OBJ ;");
}

struct SkippedCompileCase {
  const char* name;
  std::string compiler;
  int link_only;
};

class SkippedCompileTest : public ::testing::TestWithParam<SkippedCompileCase> {};

TEST_P(SkippedCompileTest, ShowsAndChecksNothing) {
  const SkippedCompileCase& c = GetParam();
  ScriptParts parts = Project::StandardParts();
  parts.compiler = c.compiler;
  Project project(parts);
  project.Touch("UTIL.BAS", At(10, 5));
  project.run.state.LinkOnly = c.link_only;
  project.Parse();
  const std::size_t lookups = project.run.fake.lookups.size();
  ASSERT_EQ(project.run.Run(CompileStage), std::nullopt);
  EXPECT_EQ(project.run.fake.plain_output, "");
  EXPECT_TRUE(project.run.fake.runs.empty());
  EXPECT_EQ(project.run.fake.lookups.size(), lookups);
  EXPECT_FALSE(project.run.state.ObjectsChecked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SkippedCompileTest,
    ::testing::Values(SkippedCompileCase{"LinkOnly", "CompilerName /A", 1},
                      SkippedCompileCase{"EmptyCompilerLine", "", 0}),
    [](const ::testing::TestParamInfo<SkippedCompileCase>& info) { return info.param.name; });

using test_cases::ResponseFileCase;

class ResponseFileTest : public ::testing::TestWithParam<ResponseFileCase> {};

TEST_P(ResponseFileTest, HandsTheLinkerItsInputLineByLine) {
  const ResponseFileCase& c = GetParam();
  Project project({.compiler = "CompilerName /A", .linker = c.linker_line,
                   .sources = c.sources, .objects = c.objects, .libraries = c.libraries});
  for (const std::string& name : test_cases::kLinkInputFiles) {
    if (project.run.fake.files.count(name) == 0) project.run.fake.AddFile(name, "", At(9, 0));
  }
  // Left over from an earlier run: emptied, not appended to.
  project.run.fake.AddFile(kResponseFile, "STALE.OBJ+\r\n", At(8, 0));
  project.run.state.MapFile = c.map_file ? 1 : 0;
  project.Parse();

  ASSERT_EQ(project.run.Run(CompileStage, LinkStage), std::nullopt);
  EXPECT_EQ(project.run.fake.plain_output, kLinkHeader);
  ASSERT_EQ(project.run.fake.runs.size(), 1u);
  const CommandRun& link = project.run.fake.runs[0];
  EXPECT_EQ(link.command, "LinkerName @VELM.RSP");
  EXPECT_FALSE(link.output_open);
  ASSERT_EQ(link.files.count(kResponseFile), 1u);
  std::string contents;
  for (const std::string& line : c.lines) contents += line + "\r\n";
  EXPECT_EQ(link.files.at(kResponseFile).contents, contents);
  EXPECT_EQ(project.run.fake.files.count(kResponseFile), 0u);
  EXPECT_EQ(project.run.fake.deletions, (std::vector<std::string>{kResponseFile}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResponseFileTest, ::testing::ValuesIn(test_cases::kResponseFileCases),
    [](const ::testing::TestParamInfo<ResponseFileCase>& info) { return info.param.name; });

struct QuietLinkCase {
  const char* name;
  std::string linker;
  int compile_only;
  // The link stage runs, and so the response file is written and deleted.
  bool stage_runs;
};

class QuietLinkTest : public ::testing::TestWithParam<QuietLinkCase> {};

TEST_P(QuietLinkTest, ShowsNothingAndRunsNothing) {
  const QuietLinkCase& c = GetParam();
  ScriptParts parts = Project::StandardParts();
  parts.linker = c.linker;
  Project project(parts);
  project.run.fake.AddFile("MAIN.EXE", "", At(10, 0));
  project.run.fake.AddFile(kResponseFile, "KEEP\r\n", At(8, 0));
  project.run.state.CompileOnly = c.compile_only;
  project.Parse();

  ASSERT_EQ(project.run.Run(CompileStage, LinkStage), std::nullopt);
  EXPECT_EQ(project.run.fake.plain_output, "");
  EXPECT_TRUE(project.run.fake.runs.empty());
  if (c.stage_runs) {
    EXPECT_EQ(project.run.fake.files.count(kResponseFile), 0u);
    EXPECT_EQ(project.run.fake.deletions, (std::vector<std::string>{kResponseFile}));
  } else {
    EXPECT_EQ(project.run.fake.files.at(kResponseFile).contents, "KEEP\r\n");
    EXPECT_TRUE(project.run.fake.deletions.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuietLinkTest,
    ::testing::Values(QuietLinkCase{"CompileOnly", "LinkerName /B", 1, false},
                      QuietLinkCase{"EmptyLinkerName", "", 0, false},
                      QuietLinkCase{"NoLinkNeeded", "LinkerName /B", 0, true}),
    [](const ::testing::TestParamInfo<QuietLinkCase>& info) { return info.param.name; });

// How a compile or link command can end, and whether that counts as Ctrl-C.
struct FailedOutcome {
  const char* name;
  CommandOutcome outcome;
  bool interrupted;
};

enum class Stage { kCompile, kLink };

class CommandFailureTest
    : public ::testing::TestWithParam<std::tuple<Stage, FailedOutcome>> {};

// Three modules, UTIL and MORE out of date: a failing compile of UTIL must
// keep MORE from being compiled. With the stage kLink nothing is out of date
// but the executable is missing, so only the linker runs.
TEST_P(CommandFailureTest, EndsTheRunWithItsMessage) {
  const auto& [stage, failure] = GetParam();
  ScriptParts parts = Project::StandardParts();
  parts.compiler = "BC";
  parts.sources = {"MAIN", "UTIL", "MORE"};
  Project project(parts);
  if (stage == Stage::kCompile) {
    project.run.fake.AddFile("MAIN.EXE", "", At(10, 0));
    project.Touch("UTIL.BAS", At(10, 5));
    project.Touch("MORE.BAS", At(10, 5));
  }
  project.run.fake.outcomes.push_back(failure.outcome);
  project.Parse();

  EXPECT_EQ(project.run.Run(CompileStage, LinkStage), 1);

  std::string cannot_run;
  if (failure.outcome.kind == CommandOutcome::Kind::kCouldNotStart) {
    cannot_run = "Error:  Cannot run /bin/sh\r\n";
  } else if (failure.outcome.kind == CommandOutcome::Kind::kTooLong) {
    cannot_run = "Error:  Command too long\r\n";
  }
  std::string message = stage == Stage::kCompile ? "Compile error in UTIL.BAS" : "Link error";
  if (failure.interrupted) message = "CTRL-C pressed";
  const std::string stop = " " + message + ".  Make terminated.\r\n";
  if (stage == Stage::kCompile) {
    EXPECT_EQ(project.run.fake.plain_output,
              kCompileHeader + std::string("BC UTIL.BAS, UTIL.OBJ ;\r\n") + cannot_run +
                  "\r\n" + stop);
    EXPECT_EQ(project.run.fake.Commands(), (std::vector<std::string>{"BC UTIL.BAS, UTIL.OBJ ;"}));
    EXPECT_TRUE(project.run.fake.deletions.empty());
  } else {
    EXPECT_EQ(project.run.fake.plain_output, kLinkHeader + cannot_run + stop);
    EXPECT_EQ(project.run.fake.Commands(), (std::vector<std::string>{"LinkerName @VELM.RSP"}));
    EXPECT_EQ(project.run.fake.deletions, (std::vector<std::string>{kResponseFile}));
  }
  EXPECT_EQ(project.run.fake.files.count(kResponseFile), 0u);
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

struct UnwritableCase {
  const char* name;
  std::function<void(FakePlatform&)> spoil;
  bool link_needed;
  // A file was created, so a partial one must go; else the file that stood
  // there is left as it was.
  bool deleted;
};

class UnwritableResponseFileTest : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableResponseFileTest, StopsBeforeTheLinkerRuns) {
  const UnwritableCase& c = GetParam();
  Project project;
  if (!c.link_needed) project.run.fake.AddFile("MAIN.EXE", "", At(10, 0));
  c.spoil(project.run.fake);
  project.Parse();

  EXPECT_EQ(project.run.Run(CompileStage, LinkStage), 1);
  EXPECT_EQ(project.run.fake.plain_output, " Cannot write VELM.RSP.  Make terminated.\r\n");
  EXPECT_TRUE(project.run.fake.runs.empty());
  if (c.deleted) {
    EXPECT_EQ(project.run.fake.deletions, (std::vector<std::string>{kResponseFile}));
    EXPECT_EQ(project.run.fake.files.count(kResponseFile), 0u);
  } else {
    EXPECT_TRUE(project.run.fake.deletions.empty());
    EXPECT_EQ(project.run.fake.files.at(kResponseFile).contents, "TARGET\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableResponseFileTest,
    ::testing::Values(
        // As a symbolic link would be: the file it names stays as it was.
        UnwritableCase{"CreateRefused",
                       [](FakePlatform& fake) {
                         fake.AddFile(kResponseFile, "TARGET\r\n", At(8, 0));
                         fake.refuse_create.insert(kResponseFile);
                       },
                       true, false},
        UnwritableCase{"WriteFails",
                       [](FakePlatform& fake) { fake.write_capacity[kResponseFile] = 12; }, true,
                       true},
        UnwritableCase{"WriteFailsThoughNoLinkIsNeeded",
                       [](FakePlatform& fake) { fake.write_capacity[kResponseFile] = 0; }, false,
                       true},
        UnwritableCase{"CloseFails",
                       [](FakePlatform& fake) { fake.failing_close.insert(kResponseFile); }, true,
                       true}),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) { return info.param.name; });

TEST(MissingFileTest, BeepsAndEndsBeforeAnyCompile) {
  ScriptParts parts = Project::StandardParts();
  parts.sources = {"MAIN", "GONE"};
  Project project(parts);
  project.Touch("MAIN.BAS", At(10, 30));
  ASSERT_EQ(project.run.Run(ParseScript), std::nullopt);
  EXPECT_EQ(project.run.fake.plain_output, "Error:  Cannot find GONE.BAS\r\n");
  const std::size_t lookups = project.run.fake.lookups.size();

  EXPECT_EQ(project.run.Run(CompileStage, LinkStage), 1);
  EXPECT_EQ(project.run.fake.plain_output, "Error:  Cannot find GONE.BAS\r\n\a");
  EXPECT_TRUE(project.run.fake.runs.empty());
  EXPECT_EQ(project.run.fake.lookups.size(), lookups);
  EXPECT_EQ(project.run.fake.files.count(kResponseFile), 0u);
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
  ScriptParts parts = Project::StandardParts();
  parts.compiler = "BC";
  parts.sources = {"MAIN", "UTIL", "MORE"};
  Project project(parts);
  project.run.fake.AddFile("MAIN.EXE", "", At(10, 0));
  project.Touch("UTIL.BAS", At(10, 5));
  project.Touch("MORE.BAS", At(10, 5));
  if (c.main_out_of_date) project.Touch("MAIN.BAS", At(10, 5));
  project.run.fake.keys.assign(c.keys.begin(), c.keys.end());
  project.Parse();

  const std::optional<int> status = project.run.Run(CompileStage, LinkStage);
  EXPECT_EQ(project.run.fake.Commands(), c.commands);
  if (c.stops) {
    EXPECT_EQ(status, 1);
    const std::string& output = project.run.fake.plain_output;
    const std::string stop = " ESC pressed.  Make terminated.\r\n";
    ASSERT_GE(output.size(), stop.size());
    EXPECT_EQ(output.substr(output.size() - stop.size()), stop);
    EXPECT_TRUE(project.run.fake.deletions.empty());
  } else {
    EXPECT_EQ(status, std::nullopt);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeTest,
    ::testing::Values(
        EscapeCase{"AfterAModuleThatNeededNoCompile", {27}, false, {}, true},
        EscapeCase{"AfterTheFirstCompile", {27}, true, {"BC MAIN.BAS, MAIN.OBJ ;"}, true},
        EscapeCase{"OneModuleLaterBehindAnotherKey", {'x', 27}, false,
                   {"BC UTIL.BAS, UTIL.OBJ ;"}, true},
        EscapeCase{"NotNoticedAfterTheLastModule", {'x', 'y', 'z', 27}, false,
                   {"BC UTIL.BAS, UTIL.OBJ ;", "BC MORE.BAS, MORE.OBJ ;", "LinkerName @VELM.RSP"},
                   false}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace velm
