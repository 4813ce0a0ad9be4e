// Scripts that stop the run before anything is built: no script, a bad
// format, a bad line, missing files, an unreadable file; and any number of
// entries.

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "e2e/project_fixture_support.h"

namespace velm::e2e {
namespace {

// The opening of a script in PROG.BAS whose one source entry is PROG.BAS
// itself, so every file it names exists.
const std::vector<std::string> kScriptStart = {"REM a program", "'begin make",  "'  CompilerName",
                                               "'  LinkerName", "'  begin BAS", "'    PROG"};

std::vector<std::string> Joined(std::vector<std::string> lines,
                                const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

std::string LfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

struct ScriptErrorCase {
  const char* name;
  std::string script;  // the bytes of PROG.BAS
  std::string expected_output;
};

class ScriptErrorTest : public ProjectTest,
                        public ::testing::WithParamInterface<ScriptErrorCase> {};

TEST_P(ScriptErrorTest, StopsWithItsMessageAndStatusOne) {
  WriteProjectFile("PROG.BAS", GetParam().script, At("09:00"));

  const RunResult result = Make({"prog"});

  EXPECT_EQ(result.output, GetParam().expected_output);
  EXPECT_EQ(Ending(result), "exit 1");
  EXPECT_EQ(tools_.Commands(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptErrorTest,
    ::testing::Values(ScriptErrorCase{"NoOpeningLine", CrLfLines({"REM a program", "PRINT 1"}),
                                      FatalStopLine("Make script not found in PROG.BAS")},
                      // The search looks at the end-of-file flag first, so an opening line
                      // without a line end of its own is never examined.
                      ScriptErrorCase{"OpeningLineWithoutLineEnd", "REM a program\r\n'begin make",
                                      FatalStopLine("Make script not found in PROG.BAS")},
                      ScriptErrorCase{"FirstSectionLineWithoutBegin",
                                      CrLfLines({"'begin make", "'  CompilerName", "'  LinkerName",
                                                 "'  sources BAS", "'end make"}),
                                      FatalStopLine("Invalid make script format")},
                      // Without its compiler line every line is read one role too early.
                      ScriptErrorCase{"CompilerLineLeftOut",
                                      CrLfLines({"'begin make", "'  LinkerName", "'  begin BAS",
                                                 "'    PROG", "'end make"}),
                                      FatalStopLine("Invalid make script format")},
                      ScriptErrorCase{
                          "LineWithoutCommentMark",
                          CrLfLines(Joined(kScriptStart, {"PRINT \"oops\"", "'end make"})),
                          "\r\nMake error in line 7 \r\n"},
                      // Blank lines are counted and passed over; a tab is not blank.
                      ScriptErrorCase{"TabLineAfterBlankLinesWithLineFeeds",
                                      LfLines(Joined(kScriptStart, {"   ", "", "\t'end make"})),
                                      "\r\nMake error in line 9 \r\n"},
                      ScriptErrorCase{"EndOfFileInsideTheScript", CrLfLines(kScriptStart),
                                      "\r\nMake error in line 7 \r\n"},
                      // A Ctrl-Z behind the last line end reads as one more, empty, line.
                      ScriptErrorCase{"EndOfFileBehindCtrlZ", CrLfLines(kScriptStart) + "\x1A",
                                      "\r\nMake error in line 8 \r\n"}),
    test_support::CaseName());

using ScriptStopTest = ProjectTest;

TEST_F(ScriptStopTest, MissingFilesAreEachReportedThenTheBellEndsTheRunBeforeAnyCompile) {
  // MAIN is out of date, but nothing may be built once a file is missing.
  WriteProjectFile("MAIN.BAS",
                   ScriptText({.sources = {"MAIN.BAS /Q", "util"},
                               .objects = {"EXTRA.OBJ", "GONE"},
                               .libraries = {"Missing.lib"}}),
                   At("10:05"));
  WriteProjectFile("MAIN.OBJ", "main object", At("09:58"));
  WriteProjectFile("EXTRA.OBJ", "extra object", At("09:00"));

  const RunResult result = Make({"main"});

  // Names as looked up: the default extension appended, the script's case
  // kept. The executable and objects velm builds itself are never reported.
  EXPECT_EQ(result.output,
            "Error:  Cannot find util.BAS\r\n"
            "Error:  Cannot find GONE.OBJ\r\n"
            "Error:  Cannot find Missing.lib\r\n"
            "\a");
  EXPECT_EQ(Ending(result), "exit 1");
  EXPECT_EQ(tools_.Commands(), std::vector<std::string>{});
}

struct EntryLimitCase {
  const char* name;
  int source_count;  // S01.BAS ...
  int object_count;  // O01.OBJ ...
  bool last_entry_exists;
  std::string expected_output;  // seconds masked
  const char* expected_ending;
};

class EntryLimitTest : public ProjectTest, public ::testing::WithParamInterface<EntryLimitCase> {};

std::string Numbered(const char* prefix, int number) {
  return prefix + std::string(number < 10 ? "0" : "") + std::to_string(number);
}

TEST_P(EntryLimitTest, TakesAnyNumberOfEntries) {
  const EntryLimitCase& c = GetParam();
  const int entry_count = c.source_count + c.object_count;
  // No compiler and no linker: a run that gets past parsing only reports.
  std::vector<std::string> lines = {"'begin make", "'", "'", "'  begin BAS"};
  for (int i = 1; i <= c.source_count; ++i) {
    lines.push_back("'    " + Numbered("S", i));
    if (i < entry_count || c.last_entry_exists) {
      WriteProjectFile(Numbered("S", i) + ".BAS", "", At("09:00"));
    }
  }
  lines.push_back("'  begin OBJ");
  for (int i = 1; i <= c.object_count; ++i) {
    lines.push_back("'    " + Numbered("O", i));
    if (c.source_count + i < entry_count || c.last_entry_exists) {
      WriteProjectFile(Numbered("O", i) + ".OBJ", "", At("09:00"));
    }
  }
  lines.push_back("'end make");
  WriteProjectFile("PROG.BAS", CrLfLines(lines), At("09:00"));

  const RunResult result = Make({"prog"});

  EXPECT_EQ(WithSecondsMasked(result.output), c.expected_output);
  EXPECT_EQ(Ending(result), c.expected_ending);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryLimitTest,
    ::testing::Values(
        EntryLimitCase{"ThirtyTwoEntries", 1, 31, true, kCompletionReport, "exit 0"},
        EntryLimitCase{"ThirtyThreeSources", 33, 0, true, kCompletionReport, "exit 0"},
        // The last entry is looked up and reported like the first.
        EntryLimitCase{"ThirtyThirdSourceMissing", 33, 0, false,
                       "Error:  Cannot find S33.BAS\r\n\a", "exit 1"},
        EntryLimitCase{"ThirtyThirdObjectMissing", 1, 32, false,
                       "Error:  Cannot find O32.OBJ\r\n\a", "exit 1"},
        EntryLimitCase{"ThreeHundredEntries", 150, 150, true, kCompletionReport, "exit 0"}),
    test_support::CaseName());

TEST_F(ScriptStopTest, ScriptThatIsADirectoryCannotBeRead) {
  MakeDirectory(InProject("PROG.BAS"));
  SetTime("PROG.BAS", At("09:00"));

  const RunResult result = Make({"prog"});

  EXPECT_EQ(result.output, FatalStopLine("Cannot read PROG.BAS"));
  EXPECT_EQ(Ending(result), "exit 1");
}

TEST_F(ScriptStopTest, ScriptWithoutReadPermissionCannotBeRead) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files whatever their permissions";
  WriteProjectFile("PROG.BAS", CrLfLines(kScriptStart), At("09:00"));
  ASSERT_EQ(chmod(InProject("PROG.BAS").c_str(), 0), 0);

  const RunResult result = Make({"prog"});

  EXPECT_EQ(result.output, FatalStopLine("Cannot read PROG.BAS"));
  EXPECT_EQ(Ending(result), "exit 1");
}

}  // namespace
}  // namespace velm::e2e
