// The script parser: the opening line, the compiler and linker lines, the
// three sections with their default extensions, the entry table, the lookups
// made while parsing, and the stops for broken scripts.

#include "script/parser.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "unit/script_run.h"

namespace velm {
namespace {

// A source file whose script sits below four lines of program text.
std::vector<std::string> ExampleScript() {
  return {"DECLARE SUB Util ()",
          "CALL Util",
          "PRINT \"done\"",
          "END",
          "'begin make",
          "'  COMPILER /O",
          "'  LINKER /NOE",
          "'  begin BAS",
          "'    MAIN /E     'main module",
          "",
          "'    SUB\\UTIL",
          "'  begin OBJ",
          "'    FAST",
          "'  begin LIB",
          "'    TOOLS.LIB",
          "'end make"};
}

void AddExampleFiles(FakePlatform& fake) {
  fake.AddFile("SUB\\UTIL.BAS", "", At(9, 10));
  fake.AddFile("FAST.OBJ", "", At(9, 20));
  fake.AddFile("TOOLS.LIB", "", At(8, 0));
  fake.AddFile("MAIN.EXE", "", At(10, 0));
}

TEST(ParserExampleTest, FillsEverySlotCountAndField) {
  ScriptRun run;
  run.SetScript(ExampleScript());
  AddExampleFiles(run.fake);
  ASSERT_EQ(run.Run(ParseScript), std::nullopt) << run.fake.plain_output;
  const MakeState& state = run.state;

  std::array<std::string, 33> entries{};
  entries[0] = "/NOE";
  entries[1] = "MAIN.BAS /E";
  entries[2] = "SUB\\UTIL.BAS ";
  entries[3] = "FAST.OBJ";
  entries[4] = "TOOLS.LIB";
  EXPECT_EQ(state.EntryTable, entries);
  std::array<FileStamp, 33> stamps{};
  stamps[1] = At(9, 0);
  stamps[2] = At(9, 10);
  EXPECT_EQ(state.EntryStamps, stamps);

  EXPECT_EQ(state.SourceCount, 2);
  EXPECT_EQ(state.ObjectCount, 1);
  EXPECT_EQ(state.LibraryCount, 1);
  EXPECT_EQ(state.EntryCount, 4);
  EXPECT_EQ(state.SectionCount, 2);
  EXPECT_EQ(state.CompilerLine, "COMPILER /O");
  EXPECT_EQ(state.LinkerName, "LINKER");
  EXPECT_EQ(state.SourceExt, ".BAS");
  EXPECT_EQ(state.ObjectExt, ".OBJ");
  EXPECT_EQ(state.ExeBase, "MAIN");
  EXPECT_EQ(state.ExeFile, "MAIN.EXE");
  EXPECT_EQ(state.ReferenceStamp, At(10, 0));
  EXPECT_FALSE(state.LinkNeeded);
  EXPECT_FALSE(state.FileMissing);
  EXPECT_EQ(state.LineNumber, 16);
  EXPECT_EQ(run.fake.plain_output, "");
  EXPECT_EQ(run.fake.lookups, (std::vector<std::string>{"MAIN.BAS", "SUB\\UTIL.BAS",
                                                        "MAIN.EXE", "FAST.OBJ", "TOOLS.LIB"}));
}

struct ExampleErrorCase {
  const char* name;
  // Spoils the example script.
  void (*spoil)(std::vector<std::string>& lines);
  int error_line;
};

class ParserExampleErrorTest : public ::testing::TestWithParam<ExampleErrorCase> {};

TEST_P(ParserExampleErrorTest, StopsWithTheLineNumber) {
  const ExampleErrorCase& c = GetParam();
  std::vector<std::string> lines = ExampleScript();
  c.spoil(lines);
  ScriptRun run;
  run.SetScript(lines);
  AddExampleFiles(run.fake);
  EXPECT_EQ(run.Run(ParseScript), 1);
  EXPECT_EQ(run.fake.plain_output,
            "\r\nMake error in line " + std::to_string(c.error_line) + " \r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParserExampleErrorTest,
    ::testing::Values(
        ExampleErrorCase{"EntryWithoutTheMark",
                         [](std::vector<std::string>& lines) { lines[10] = "    SUB\\UTIL"; }, 11},
        ExampleErrorCase{"FileEndsBeforeTheClosingLine",
                         [](std::vector<std::string>& lines) { lines.resize(15); }, 16}),
    [](const ::testing::TestParamInfo<ExampleErrorCase>& info) { return info.param.name; });

// What a parse that completed leaves behind.
struct Parsed {
  std::string compiler_line = "BC";
  std::string linker_name = "LINK";
  std::string link_options = "/X";
  std::string source_ext = ".BAS";
  std::string object_ext = ".OBJ";
  int sources = 0;
  int objects = 0;
  int libraries = 0;
  int sections = 0;
  // Slots 1 on.
  std::vector<std::string> entries{};
  std::string exe_base = "MAIN";
};

struct EdgeCase {
  const char* name;
  std::vector<std::string> script;
  // Files present besides the script MAIN.BAS.
  std::vector<std::string> files;
  Parsed parsed;
  // The missing-file reports.
  std::string output;
  // The last line read: lines behind the end of the script stay unread.
  int last_line;
};

// The opening line, a compiler and a linker line, and the source section
// line, then the lines given.
std::vector<std::string> Standard(std::vector<std::string> rest) {
  std::vector<std::string> lines = {"'begin make", "'BC", "'LINK /X", "'begin BAS"};
  lines.insert(lines.end(), rest.begin(), rest.end());
  return lines;
}

class ParserEdgeTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(ParserEdgeTest, ParsesAsTheFormatSays) {
  const EdgeCase& c = GetParam();
  ScriptRun run;
  run.SetScript(c.script);
  for (const std::string& name : c.files) run.fake.AddFile(name, "", At(9, 30));
  ASSERT_EQ(run.Run(ParseScript), std::nullopt) << run.fake.plain_output;
  const MakeState& state = run.state;
  const Parsed& p = c.parsed;

  EXPECT_EQ(state.CompilerLine, p.compiler_line);
  EXPECT_EQ(state.LinkerName, p.linker_name);
  EXPECT_EQ(state.EntryTable[0], p.link_options);
  EXPECT_EQ(state.SourceExt, p.source_ext);
  EXPECT_EQ(state.ObjectExt, p.object_ext);
  EXPECT_EQ(state.SourceCount, p.sources);
  EXPECT_EQ(state.ObjectCount, p.objects);
  EXPECT_EQ(state.LibraryCount, p.libraries);
  EXPECT_EQ(state.SectionCount, p.sections);
  EXPECT_EQ(state.EntryCount, static_cast<int>(p.entries.size()));
  const std::vector<std::string> entries(state.EntryTable.begin() + 1,
                                         state.EntryTable.begin() + 1 + state.EntryCount);
  EXPECT_EQ(entries, p.entries);
  EXPECT_EQ(state.ExeBase, p.exe_base);
  EXPECT_EQ(state.ExeFile, p.exe_base + ".EXE");
  EXPECT_EQ(run.fake.plain_output, c.output);
  EXPECT_EQ(state.LineNumber, c.last_line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParserEdgeTest,
    ::testing::Values(
        EdgeCase{"BeginMakefileOpens",
                 {"REM build rules: BEGIN MAKEFILE", "'BC", "'LINK /X", "'begin BAS", "'MAIN",
                  "'end make"},
                 {},
                 {.sources = 1, .entries = {"MAIN.BAS "}},
                 "",
                 6},
        EdgeCase{"OpeningKeywordInAnyCaseInProgramText",
                 {"PRINT \"Begin Make\"", "'BC", "'LINK /X", "'begin BAS", "'MAIN", "'end make"},
                 {},
                 {.sources = 1, .entries = {"MAIN.BAS "}},
                 "",
                 6},
        EdgeCase{"MissingCompilerLineShiftsEveryRole",
                 {"'begin make", "'LINK /X", "'begin BAS", "'begin OBJ", "'FAST", "'end make"},
                 {"FAST.OBJ"},
                 {.compiler_line = "LINK /X",
                  .linker_name = "begin",
                  .link_options = "BAS",
                  .source_ext = ".OBJ",
                  .sources = 1,
                  .entries = {"FAST.OBJ "},
                  .exe_base = "FAST"},
                 "",
                 6},
        EdgeCase{"SectionNameKeepsItsCase",
                 {"'begin make", "'BC", "'LINK /X", "'  begin bas", "'MAIN", "'end make"},
                 {"MAIN.bas"},
                 {.source_ext = ".bas", .sources = 1, .entries = {"MAIN.bas "}},
                 "",
                 6},
        EdgeCase{"SectionNameFromPosition7",
                 {"'begin make", "'BC", "'LINK /X", "'begin  BAS", "'MAIN", "'end make"},
                 {},
                 {.source_ext = ". BAS", .sources = 1, .entries = {"MAIN. BAS "}},
                 "Error:  Cannot find MAIN. BAS\r\n",
                 6},
        EdgeCase{"FirstSectionKeywordCountsAnywhere",
                 {"'begin make", "'BC", "'LINK /X", "'Sources: begin BAS", "'MAIN.BAS",
                  "'end make"},
                 {},
                 {.source_ext = ".s: begin BAS", .sources = 1, .entries = {"MAIN.BAS "}},
                 "",
                 6},
        EdgeCase{"BeginnerAndBeginAloneAreEntries",
                 Standard({"'BEGINNER", "'begin", "'begin OBJ", "'begin", "'BEGINNER.X",
                           "'end make"}),
                 {"BEGINNER.BAS", "begin.BAS", "begin.OBJ", "BEGINNER.X"},
                 {.sources = 2,
                  .objects = 2,
                  .sections = 1,
                  .entries = {"BEGINNER.BAS ", "begin.BAS ", "begin.OBJ", "BEGINNER.X"},
                  .exe_base = "BEGINNER"},
                 "",
                 10},
        EdgeCase{"EndMakeCountsOnlyAtTheStart",
                 Standard({"'MAIN", "'the end make", "'END MAKEFILE", "not a script line"}),
                 {"the.BAS"},
                 {.sources = 2, .entries = {"MAIN.BAS ", "the.BAS end make"}},
                 "",
                 7},
        EdgeCase{"ObjectLineIsTakenWhole",
                 Standard({"'MAIN", "'begin OBJ", "'FAST /X", "'end make"}),
                 {},
                 {.sources = 1,
                  .objects = 1,
                  .sections = 1,
                  .entries = {"MAIN.BAS ", "FAST /X.OBJ"}},
                 "Error:  Cannot find FAST /X.OBJ\r\n",
                 8},
        EdgeCase{"SectionsWithoutEntries",
                 Standard({"'begin OBJ", "'begin LIB", "'end make"}),
                 {},
                 {.sections = 2, .entries = {}, .exe_base = ""},
                 "",
                 7},
        EdgeCase{"EmptyObjectSectionBeforeTheLibraries",
                 Standard({"'MAIN", "'begin OBJ", "'begin LIB", "'TOOLS", "'end make"}),
                 {"TOOLS.LIB"},
                 {.sources = 1,
                  .libraries = 1,
                  .sections = 2,
                  .entries = {"MAIN.BAS ", "TOOLS.LIB"}},
                 "",
                 9},
        EdgeCase{"BeginEndsTheLibrarySection",
                 Standard({"'MAIN", "'begin OBJ", "'FAST", "'begin LIB", "'TOOLS", "'begin MORE",
                           "PRINT \"not a script line\"", "'EXTRA"}),
                 {"FAST.OBJ", "TOOLS.LIB"},
                 {.sources = 1,
                  .objects = 1,
                  .libraries = 1,
                  .sections = 2,
                  .entries = {"MAIN.BAS ", "FAST.OBJ", "TOOLS.LIB"}},
                 "",
                 10},
        EdgeCase{"ScriptEndsAfterTheSourceSection",
                 Standard({"'MAIN", "'UTIL /Q", "'end make", "PRINT \"not a script line\""}),
                 {"UTIL.BAS"},
                 {.sources = 2, .entries = {"MAIN.BAS ", "UTIL.BAS /Q"}},
                 "",
                 7},
        EdgeCase{"LaterSectionNamesGiveTheirExtensions",
                 Standard({"'MAIN", "'begin obj", "'FAST", "'begin lib", "'TOOLS", "'end make"}),
                 {"FAST.obj", "TOOLS.lib"},
                 {.object_ext = ".obj",
                  .sources = 1,
                  .objects = 1,
                  .libraries = 1,
                  .sections = 2,
                  .entries = {"MAIN.BAS ", "FAST.obj", "TOOLS.lib"}},
                 "",
                 10},
        EdgeCase{"MainModuleAboveTheDirectory",
                 Standard({"'..\\MAIN.BAS", "'..\\UTIL", "'end make"}),
                 {"..\\MAIN.BAS", "..\\UTIL"},
                 {.sources = 2, .entries = {"..\\MAIN.BAS ", "..\\UTIL "}, .exe_base = ""},
                 "",
                 7},
        EdgeCase{"MainModuleInADottedDirectory",
                 Standard({"'V1.2\\MAIN.BAS", "'end make"}),
                 {"V1.2\\MAIN.BAS"},
                 {.sources = 1, .entries = {"V1.2\\MAIN.BAS "}, .exe_base = "V1"},
                 "",
                 6},
        EdgeCase{"BlanksBehindTheFirstWordAreKept",
                 {"'begin make", "'BC", "'LINK   /A", "'begin BAS", "'MAIN   /E", "'end make"},
                 {},
                 {.link_options = "  /A", .sources = 1, .entries = {"MAIN.BAS   /E"}},
                 "",
                 6},
        EdgeCase{"CompilerAndLinkerLinesMayBeEmpty",
                 {"'begin make", "'", "'  'no linker", "'begin BAS", "'MAIN", "'end make"},
                 {},
                 {.compiler_line = "",
                  .linker_name = "",
                  .link_options = "",
                  .sources = 1,
                  .entries = {"MAIN.BAS "}},
                 "",
                 6},
        EdgeCase{"LinkerLineWithTheNameAlone",
                 {"'begin make", "'BC", "'LINK", "'begin BAS", "'MAIN", "'end make"},
                 {},
                 {.link_options = "", .sources = 1, .entries = {"MAIN.BAS "}},
                 "",
                 6},
        EdgeCase{"EmptyContentsArePassedOverInEverySection",
                 Standard({"'MAIN", "'", "   ", "'begin OBJ", "' 'note", "'FAST", "'begin LIB",
                           "'", "'TOOLS", "'end make"}),
                 {"FAST.OBJ", "TOOLS.LIB"},
                 {.sources = 1,
                  .objects = 1,
                  .libraries = 1,
                  .sections = 2,
                  .entries = {"MAIN.BAS ", "FAST.OBJ", "TOOLS.LIB"}},
                 "",
                 14}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

// The opening keyword is found wherever it stands in the line, also across
// the pieces in which a long line is read, and behind partial matches.
class OpeningKeywordPositionTest : public ::testing::TestWithParam<int> {};

TEST_P(OpeningKeywordPositionTest, OpensTheScript) {
  std::string prefix;
  for (int i = 0; i < GetParam(); ++i) prefix += "BEGIN"[i % 5];
  ScriptRun run;
  run.SetScript({"REM " + prefix + "Begin Make", "'BC", "'LINK /X", "'begin BAS", "'MAIN",
                 "'end make"});
  ASSERT_EQ(run.Run(ParseScript), std::nullopt) << run.fake.plain_output;
  EXPECT_EQ(run.state.CompilerLine, "BC");
  EXPECT_EQ(run.state.EntryTable[1], "MAIN.BAS ");
}

INSTANTIATE_TEST_SUITE_P(Positions, OpeningKeywordPositionTest,
                         ::testing::Values(0, 1, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 115, 116, 117,
                                           118, 119, 120, 121, 130));

TEST(ParserLookupTest, ReportsEachMissingEntryInOrderAndTheReferenceSilently) {
  ScriptRun run;
  run.SetScript(Standard({"'MAIN", "'UTIL", "'begin OBJ", "'FAST", "'begin LIB", "'TOOLS",
                          "'end make"}));
  ASSERT_EQ(run.Run(ParseScript), std::nullopt);
  EXPECT_EQ(run.fake.plain_output,
            "Error:  Cannot find UTIL.BAS\r\n"
            "Error:  Cannot find FAST.OBJ\r\n"
            "Error:  Cannot find TOOLS.LIB\r\n");
  EXPECT_EQ(run.fake.lookups, (std::vector<std::string>{"MAIN.BAS", "UTIL.BAS", "MAIN.EXE",
                                                        "MAIN.OBJ", "FAST.OBJ", "TOOLS.LIB"}));
  EXPECT_TRUE(run.state.FileMissing);
  EXPECT_TRUE(run.state.ReportMissing);
  EXPECT_EQ(run.state.EntryStamps[1], At(9, 0));
  EXPECT_EQ(run.state.EntryStamps[2], 0);
}

struct StopCase {
  const char* name;
  std::string bytes;
  std::string output;
};

class ParserStopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(ParserStopTest, EndsTheRunWithTheMessage) {
  const StopCase& c = GetParam();
  ScriptRun run("PROG.BAS");
  run.SetScript(c.bytes);
  EXPECT_EQ(run.Run(ParseScript), 1);
  EXPECT_EQ(run.fake.plain_output, c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParserStopTest,
    ::testing::Values(
        StopCase{"NoOpeningLine", ScriptText({"PRINT 1", "END"}),
                 " Make script not found in PROG.BAS.  Make terminated.\r\n"},
        StopCase{"NearMissesDoNotOpen",
                 ScriptText({"REM BEGIN\tMAKE", "REM BEGINMAKE", "REM BEGIN MAK", "REM BEGIN_MAKE",
                             "REM \xC2\xC5GIN MAKE", "REM B\xC5GIN MAKE", "REM BEGIN M\xC1KE"}),
                 " Make script not found in PROG.BAS.  Make terminated.\r\n"},
        StopCase{"EmptyFile", "", " Make script not found in PROG.BAS.  Make terminated.\r\n"},
        StopCase{"OpeningLineWithoutLineEndIsNeverExamined", "PRINT 1\r\n'begin make",
                 " Make script not found in PROG.BAS.  Make terminated.\r\n"},
        StopCase{"NoSectionLineWhereTheCompilerLineIsMissing",
                 ScriptText({"'begin make", "'LINK /X", "'begin BAS", "'MAIN", "'end make"}),
                 " Invalid make script format.  Make terminated.\r\n"},
        StopCase{"BeginWithoutItsBlank",
                 ScriptText({"'begin make", "'BC", "'LINK", "'BEGINNER BAS", "'MAIN",
                             "'end make"}),
                 " Invalid make script format.  Make terminated.\r\n"},
        StopCase{"EndOfFileAfterTheOpeningLine", "'begin make\r\n",
                 "\r\nMake error in line 2 \r\n"}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

// The table has slots for 32 entries. Sources are counted before they are
// looked up, objects and libraries after.
struct LimitCase {
  const char* name;
  int sources;
  int objects;
  int libraries;
  bool stops;
  // The last names looked up, in order.
  std::vector<std::string> last_lookups;
  std::string output;
};

class ParserLimitTest : public ::testing::TestWithParam<LimitCase> {};

std::vector<std::string> Numbered(const char* prefix, int count) {
  std::vector<std::string> names;
  for (int n = 1; n <= count; ++n) names.push_back(prefix + std::to_string(n));
  return names;
}

TEST_P(ParserLimitTest, StopsAtThe33rdEntry) {
  const LimitCase& c = GetParam();
  std::vector<std::string> lines = {"'begin make", "'BC", "'LINK", "'begin BAS"};
  for (const std::string& name : Numbered("S", c.sources)) {
    lines.push_back("'" + name);
  }
  lines.push_back("'begin OBJ");
  for (const std::string& name : Numbered("X", c.objects)) lines.push_back("'" + name);
  lines.push_back("'begin LIB");
  for (const std::string& name : Numbered("L", c.libraries)) lines.push_back("'" + name);
  lines.push_back("'end make");

  ScriptRun run;
  run.SetScript(lines);
  // Sources are present, objects and libraries missing.
  for (const std::string& name : Numbered("S", c.sources)) {
    run.fake.AddFile(name + ".BAS", "", At(9, 30));
  }
  run.fake.AddFile("S1.EXE", "", At(10, 0));
  const std::optional<int> status = run.Run(ParseScript);
  if (c.stops) {
    EXPECT_EQ(status, 1);
  } else {
    EXPECT_EQ(status, std::nullopt);
    EXPECT_EQ(run.state.EntryCount, 32);
  }
  const std::vector<std::string>& lookups = run.fake.lookups;
  ASSERT_GE(lookups.size(), c.last_lookups.size());
  const auto last = lookups.end() - static_cast<std::ptrdiff_t>(c.last_lookups.size());
  EXPECT_EQ(std::vector<std::string>(last, lookups.end()), c.last_lookups);
  EXPECT_EQ(run.fake.plain_output, c.output);
}

const char* const kTooMany = " Too many files in make script.  Make terminated.\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ParserLimitTest,
    ::testing::Values(
        LimitCase{"ThirtyTwoEntriesFit", 30, 1, 1, false, {"S1.EXE", "X1.OBJ", "L1.LIB"},
                  "Error:  Cannot find X1.OBJ\r\nError:  Cannot find L1.LIB\r\n"},
        LimitCase{"ThirtyThirdSourceIsNotLookedUp", 33, 0, 0, true, {"S31.BAS", "S32.BAS"},
                  kTooMany},
        LimitCase{"ThirtyThirdObjectIsLookedUpFirst", 32, 1, 0, true, {"S1.EXE", "X1.OBJ"},
                  std::string("Error:  Cannot find X1.OBJ\r\n") + kTooMany},
        LimitCase{"ThirtyThirdLibraryIsLookedUpFirst", 31, 1, 1, true,
                  {"S1.EXE", "X1.OBJ", "L1.LIB"},
                  std::string("Error:  Cannot find X1.OBJ\r\nError:  Cannot find L1.LIB\r\n") +
                      kTooMany}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

}  // namespace
}  // namespace velm
