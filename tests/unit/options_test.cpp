// The command-line step: the script name, the comment mark and the option
// positions from the argument text, the usage screen for an empty one, and
// the script check that ends the run unless the script has a stamp above 0.

#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "driver/make_state.h"
#include "fake/fake_platform.h"
#include "unit/run_to_exit.h"

namespace velm {
namespace {

const FileStamp kScriptStamp = FakePlatform::MakeStamp(1992, 4, 12, 9, 0, 0);

// ForceAll, ShortCompileForm, MapFile, MissingAsOld, CompileOnly, LinkOnly.
using Options = std::array<int, 6>;

Options OptionsOf(const MakeState& state) {
  return {state.ForceAll,    state.ShortCompileForm, state.MapFile,
          state.MissingAsOld, state.CompileOnly,     state.LinkOnly};
}

struct CommandLineCase {
  std::string tail;
  std::string script_file;
  std::string comment_mark;
  Options options;
};

TEST(CommandLineTest, ScriptNameCommentMarkAndOptionPositions) {
  const std::vector<CommandLineCase> cases = {
      {"prog", "PROG.BAS", "'", {}},
      {"prog.asm", "PROG.ASM", ";", {}},
      // ".ASM" anywhere in the name makes the semicolon the comment mark.
      {"c:\\src.asm\\main.bas", "C:\\SRC.ASM\\MAIN.BAS", ";", {}},
      {"..\\prog", "..\\PROG", "'", {}},
      {"pr\xE9g", "PR\xE9G.BAS", "'", {}},
      {"prog /f/m", "PROG.BAS", "'", {1, 0, 3, 0, 0, 0}},
      {"prog /M/F", "PROG.BAS", "'", {3, 0, 1, 0, 0, 0}},
      {"prog /FM", "PROG.BAS", "'", {1, 0, 0, 0, 0, 0}},
      {"prog x/c", "PROG.BAS", "'", {0, 0, 0, 0, 2, 0}},
      {"prog x/F/F", "PROG.BAS", "'", {2, 0, 0, 0, 0, 0}},
      {"prog /l/2/c/e", "PROG.BAS", "'", {0, 3, 0, 7, 5, 1}},
      // Only the second word holds options.
      {"prog /F /M", "PROG.BAS", "'", {1, 0, 0, 0, 0, 0}},
      {"prog/F", "PROG/F.BAS", "'", {}},
      // Only blanks separate words: a tab belongs to the name.
      {"prog\t/F", "PROG\t/F.BAS", "'", {}},
      {" \t  prog /m", "PROG.BAS", "'", {0, 0, 1, 0, 0, 0}},
      {"prog  ", "PROG.BAS", "'", {}},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE("'" + c.tail + "'");
    FakePlatform fake;
    fake.command_tail = c.tail;
    fake.AddFile(c.script_file, "", kScriptStamp);
    MakeState state(fake);
    StartUp(state);

    ASSERT_EQ(RunToExit([&] { CommandLineStep(state); }), std::nullopt);

    EXPECT_EQ(state.ScriptFile, c.script_file);
    EXPECT_EQ(state.CommentMark, c.comment_mark);
    EXPECT_EQ(OptionsOf(state), c.options);
    // The script is opened next under the name WorkText still holds.
    EXPECT_EQ(state.WorkText, c.script_file);
    EXPECT_EQ(state.LastStamp, kScriptStamp);
    EXPECT_EQ(fake.plain_output, "");
  }
}

TEST(CommandLineTest, EmptyArgumentTextShowsTheUsageScreen) {
  for (const std::string& tail : std::vector<std::string>{"", "   ", " \t \t"}) {
    SCOPED_TRACE("'" + tail + "'");
    FakePlatform fake;
    fake.command_tail = tail;
    MakeState state(fake);
    StartUp(state);

    EXPECT_EQ(RunToExit([&] { CommandLineStep(state); }), 0);

    EXPECT_EQ(fake.screen.RowText(6), "Syntax:  VELM filename");
    EXPECT_EQ(fake.screen.Beeps(), 1);
    EXPECT_TRUE(fake.lookups.empty());
    EXPECT_EQ(state.ScriptFile, "");
  }
}

struct NewOptionsCase {
  std::string tail;
  int jobs_option, jobs, dry_run, show_reasons;
};

TEST(CommandLineTest, JobsDryRunAndReasonsAreOptionsLikeTheSix) {
  const std::vector<NewOptionsCase> cases = {
      {"prog", 0, 1, 0, 0},
      {"prog /f", 0, 1, 0, 0},
      {"prog /j4", 1, 4, 0, 0},
      {"prog /F/J12/W", 3, 12, 0, 7},
      {"prog /j", 1, 6, 0, 0},          // as many as the machine has processors
      {"prog /j0", 1, 6, 0, 0},
      {"prog /j007", 1, 7, 0, 0},       // leading zeros
      {"prog /j999999999999", 1, 256, 0, 0},
      {"prog /j1", 1, 1, 0, 0},
      {"prog /j2x3", 1, 2, 0, 0},       // the digits right behind it only
      {"prog /n/w", 0, 1, 1, 3},
      {"prog x/Nz", 0, 1, 2, 0},
      {"prog /F /J4", 0, 1, 0, 0},      // the third word is not examined
  };
  for (const NewOptionsCase& c : cases) {
    SCOPED_TRACE("'" + c.tail + "'");
    FakePlatform fake;
    fake.processors = 6;
    fake.command_tail = c.tail;
    fake.AddFile("PROG.BAS", "", kScriptStamp);
    MakeState state(fake);
    StartUp(state);

    ASSERT_EQ(RunToExit([&] { CommandLineStep(state); }), std::nullopt);

    EXPECT_EQ(state.JobsOption, c.jobs_option);
    EXPECT_EQ(state.Jobs, c.jobs);
    EXPECT_EQ(state.DryRun, c.dry_run);
    EXPECT_EQ(state.ShowReasons, c.show_reasons);
  }
}

struct ScriptCheckCase {
  const char* name;
  std::string tail;
  bool present;
  FileStamp stamp;
  std::optional<int> exit_status;
  std::string output;
};

TEST(ScriptCheckTest, EndsTheRunUnlessTheScriptStampIsAboveZero) {
  const std::vector<ScriptCheckCase> cases = {
      {"Missing", "prog", false, 0, 1, "Error:  Cannot find PROG.BAS\r\n"},
      {"MissingWithE", "prog /e", false, 0, 1, ""},
      // Signed: from 2044 on a stamp is negative.
      {"DatedIn2044", "prog", true, FakePlatform::MakeStamp(2044, 1, 1, 0, 0, 0), 1, ""},
      {"StampZero", "prog", true, 0, 1, ""},
      {"LastDayOf2043", "prog", true, FakePlatform::MakeStamp(2043, 12, 31, 23, 59, 58),
       std::nullopt, ""},
      {"FirstMomentOf1980", "prog", true, FakePlatform::MakeStamp(1980, 1, 1, 0, 0, 0),
       std::nullopt, ""},
  };
  for (const ScriptCheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    fake.command_tail = c.tail;
    if (c.present) fake.AddFile("PROG.BAS", "", c.stamp);
    MakeState state(fake);
    StartUp(state);

    EXPECT_EQ(RunToExit([&] { CommandLineStep(state); }), c.exit_status);

    EXPECT_EQ(fake.lookups, std::vector<std::string>{"PROG.BAS"});
    EXPECT_EQ(fake.plain_output, c.output);
  }
}

}  // namespace
}  // namespace velm
