// The command line: the script name, the comment mark and the options from
// the command tail and VELM_OPTIONS, the usage screen for an empty tail, and
// the check that ends the run unless the script has a stamp above 0.

#include "core/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/blocks.h"
#include "fake/fake_run.h"

namespace velm {
namespace {

constexpr int kProcessors = 6;

std::optional<Options> Read(const std::string& tail,
                            const std::optional<std::string>& velm_options = std::nullopt) {
  return ReadOptions(tail, velm_options, [] { return kProcessors; });
}

// The letters of the six original options that are set, in the order
// F 2 M E C L.
std::string LettersOf(const Options& options) {
  std::string letters;
  if (options.force_all) letters += 'F';
  if (options.short_compile_form) letters += '2';
  if (options.map_file) letters += 'M';
  if (options.missing_as_old) letters += 'E';
  if (options.compile_only) letters += 'C';
  if (options.link_only) letters += 'L';
  return letters;
}

struct CommandLineCase {
  std::string tail;
  std::string script_file;
  char comment_mark;
  std::string letters;
};

TEST(CommandLineTest, ScriptNameCommentMarkAndOptionLetters) {
  const std::vector<CommandLineCase> cases = {
      {"prog", "PROG.BAS", '\'', ""},
      {"prog.asm", "PROG.ASM", ';', ""},
      {"lib/prog.asm", "LIB/PROG.ASM", ';', ""},
      // Only the last component of the name says what the file is.
      {"src.asm/main.bas", "SRC.ASM/MAIN.BAS", '\'', ""},
      {"../prog", "../PROG.BAS", '\'', ""},
      {"v1.2/main", "V1.2/MAIN.BAS", '\'', ""},
      {"pr\xE9g", "PR\xE9G.BAS", '\'', ""},
      {"prog /f/m", "PROG.BAS", '\'', "FM"},
      {"prog /M/F", "PROG.BAS", '\'', "FM"},
      {"prog /FM", "PROG.BAS", '\'', "F"},
      {"prog x/c", "PROG.BAS", '\'', "C"},
      {"prog x/F/F", "PROG.BAS", '\'', "F"},
      {"prog /l/2/c/e", "PROG.BAS", '\'', "2ECL"},
      // Only the second word holds options.
      {"prog /F /M", "PROG.BAS", '\'', "F"},
      {"prog/F", "PROG/F.BAS", '\'', ""},
      // Only blanks separate words: a tab belongs to the name.
      {"prog\t/F", "PROG\t/F.BAS", '\'', ""},
      {" \t  prog /m", "PROG.BAS", '\'', "M"},
      {"prog  ", "PROG.BAS", '\'', ""},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE("'" + c.tail + "'");
    const std::optional<Options> options = Read(c.tail);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->script_file, c.script_file);
    EXPECT_EQ(options->comment_mark, c.comment_mark);
    EXPECT_EQ(LettersOf(*options), c.letters);
  }
}

struct OptionsCase {
  std::string tail;
  std::optional<std::string> velm_options = std::nullopt;
  std::string letters = "";
  int jobs = 1;
  bool dry_run = false;
  bool show_reasons = false;
  bool keep_going = false;
  bool trace = false;
};

TEST(CommandLineTest, JobsDryRunReasonsAndVelmOptions) {
  const std::vector<OptionsCase> cases = {
      {.tail = "prog"},
      {.tail = "prog /f", .letters = "F"},
      {.tail = "prog /j4", .jobs = 4},
      {.tail = "prog /F/J12/W", .letters = "F", .jobs = 12, .show_reasons = true},
      // As many as the machine has processors.
      {.tail = "prog /j", .jobs = kProcessors},
      {.tail = "prog /j0", .jobs = kProcessors},
      {.tail = "prog /j007", .jobs = 7},  // leading zeros
      {.tail = "prog /j999999999999", .jobs = 256},
      {.tail = "prog /j1", .jobs = 1},
      {.tail = "prog /j2x3", .jobs = 2},  // the digits right behind it only
      {.tail = "prog /n/w", .dry_run = true, .show_reasons = true},
      // A dry run shows its reasons.
      {.tail = "prog x/Nz", .dry_run = true, .show_reasons = true},
      {.tail = "prog /F /J4", .letters = "F"},  // the third word is not examined

      // VELM_OPTIONS is read as if it followed the options word, upper-cased.
      {.tail = "prog", .velm_options = "/2/J", .letters = "2", .jobs = kProcessors},
      {.tail = "prog", .velm_options = "/j2/w", .jobs = 2, .show_reasons = true},
      {.tail = "prog /m", .velm_options = "/e", .letters = "ME"},
      {.tail = "prog", .velm_options = "", .letters = ""},
      // The command line's option is found first.
      {.tail = "prog /j4", .velm_options = "/J", .jobs = 4},
      {.tail = "prog /j4", .velm_options = "/J2", .jobs = 4},
      {.tail = "prog /j", .velm_options = "/J2", .jobs = kProcessors},
      // A blank stands between the two: nothing reads across it.
      {.tail = "prog /", .velm_options = "J3"},
      {.tail = "prog /j", .velm_options = "3", .jobs = kProcessors},
      {.tail = "prog /F /J4", .velm_options = "/M", .letters = "FM"},

      // Keep going and the trace, found as every other letter is.
      {.tail = "prog /k", .keep_going = true},
      {.tail = "prog /t", .trace = true},
      {.tail = "prog x/T/j3/Ky", .jobs = 3, .keep_going = true, .trace = true},
      {.tail = "prog /FK", .letters = "F"},  // "/K" does not occur
      {.tail = "prog /F /K/T", .letters = "F"},
      {.tail = "prog", .velm_options = "/k/t", .keep_going = true, .trace = true},
  };
  for (const OptionsCase& c : cases) {
    SCOPED_TRACE("'" + c.tail + "' VELM_OPTIONS " +
                 (c.velm_options ? "'" + *c.velm_options + "'" : "unset"));
    const std::optional<Options> options = Read(c.tail, c.velm_options);
    ASSERT_TRUE(options);
    EXPECT_EQ(LettersOf(*options), c.letters);
    EXPECT_EQ(options->jobs, c.jobs);
    EXPECT_EQ(options->dry_run, c.dry_run);
    EXPECT_EQ(options->show_reasons, c.show_reasons);
    EXPECT_EQ(options->keep_going, c.keep_going);
    EXPECT_EQ(options->trace, c.trace);
  }
}

TEST(CommandLineTest, ProcessorsAreCountedOnlyForABareJ) {
  for (const std::string tail : {"prog", "prog /j4", "prog /j"}) {
    SCOPED_TRACE("'" + tail + "'");
    int counts = 0;
    ReadOptions(tail, std::nullopt, [&counts] { return ++counts; });
    EXPECT_EQ(counts, tail == "prog /j" ? 1 : 0);
  }
}

struct EmptyTailCase {
  std::string tail;
  std::optional<std::string> velm_options;
};

TEST(CommandLineTest, EmptyArgumentTextShowsTheUsageScreen) {
  const std::vector<EmptyTailCase> cases = {
      {"", std::nullopt}, {"   ", std::nullopt}, {" \t \t", std::nullopt}, {"", "/2/J"}};
  for (const EmptyTailCase& c : cases) {
    SCOPED_TRACE("'" + c.tail + "'");
    EXPECT_FALSE(Read(c.tail, c.velm_options));

    FakeRun run;
    run.command_tail = c.tail;
    run.velm_options = c.velm_options;
    EXPECT_EQ(run.Make(), 0);

    EXPECT_EQ(run.console.screen.RowText(6), "Syntax:  VELM filename");
    EXPECT_EQ(run.console.screen.Beeps(), 1);
    EXPECT_TRUE(run.files.lookups.empty());
  }
}

struct ScriptCheckCase {
  const char* name;
  std::string tail;
  bool present;
  FileStamp stamp;
  std::string output;
};

// What a run shows that gets past the check: the script file is read next,
// and this one holds no script.
const std::string kScriptRead = test_blocks::FatalStopLine("Make script not found in PROG.BAS");

TEST(ScriptCheckTest, EndsTheRunUnlessTheScriptStampIsAboveZero) {
  const std::vector<ScriptCheckCase> cases = {
      {"Missing", "prog", false, 0, "Error:  Cannot find PROG.BAS\r\n"},
      {"MissingWithE", "prog /e", false, 0, ""},
      // Signed: from 2044 on a stamp is negative.
      {"DatedIn2044", "prog", true, FakeFiles::MakeStamp(2044, 1, 1, 0, 0, 0), ""},
      {"StampZero", "prog", true, 0, ""},
      {"LastDayOf2043", "prog", true, FakeFiles::MakeStamp(2043, 12, 31, 23, 59, 58), kScriptRead},
      {"FirstMomentOf1980", "prog", true, FakeFiles::MakeStamp(1980, 1, 1, 0, 0, 0), kScriptRead},
  };
  for (const ScriptCheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRun run;
    run.console.plain_mode = true;
    run.command_tail = c.tail;
    if (c.present) run.files.AddFile("PROG.BAS", "", c.stamp);

    EXPECT_EQ(run.Make(), 1);

    EXPECT_EQ(run.files.lookups, std::vector<std::string>{"PROG.BAS"});
    EXPECT_EQ(run.console.plain_output, c.output);
  }
}

}  // namespace
}  // namespace velm
