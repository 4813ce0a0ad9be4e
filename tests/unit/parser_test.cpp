// The script parser: the opening line, the compiler and linker lines, the
// three sections with their default extensions, the modules and listed
// files it gives, the lookups made while parsing, and the stops for broken
// scripts.

#include "script/parser.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/blocks.h"
#include "common/labelled_cases.h"
#include "script/script.h"
#include "unit/fake_make.h"

namespace velm {
namespace {

using test_blocks::FatalStopLine;

// A module as the compile command takes it.
struct Module {
  std::string source_file;
  std::string options;
  // The defaulted comparison covers both fields, which lets whole vectors of modules be checked
  // with a single EXPECT_EQ.
  bool operator==(const Module&) const = default;
};

// googletest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as Module. Without it a failing comparison would print the raw bytes of the struct
// instead of the file name and options.
void PrintTo(const Module& module, std::ostream* out) {
  *out << "{\"" << module.source_file << "\", \"" << module.options << "\"}";
}

// Keeps the two fields the cases spell out and drops the times, object file, depfile and command,
// which would otherwise have to be repeated in every expectation. The order of the modules is
// kept, so comparisons check script order too.
std::vector<Module> ModulesOf(const Script& script) {
  std::vector<Module> modules;
  for (const SourceModule& module : script.modules) {
    modules.push_back({module.source_file, module.options});
  }
  return modules;
}

// Drops the times for the same reason as ModulesOf; tests that care about a time index into the
// list themselves.
std::vector<std::string> NamesOf(const std::vector<ListedFile>& files) {
  std::vector<std::string> names;
  for (const ListedFile& file : files) names.push_back(file.name);
  return names;
}

// The script read on the fake files; a stop fails the test.
Script ReadWhole(FakeMake& make) {
  OrStop<Script> script = make.Read();
  // This has to be EXPECT and not ASSERT, because ASSERT macros return without a value and so work
  // in void functions alone. The streamed text is evaluated just when the check fails, so stop()
  // is not asked of a script that was read whole.
  EXPECT_FALSE(script.stopped()) << Shown(script.stop()) << make.Output();
  // After a stop the caller gets an empty Script and runs on, so a test that indexes into a list
  // has to check its size with ASSERT first.
  return script.stopped() ? Script{} : *script;
}

// What the stop of a script that cannot be read whole shows.
std::string StopShown(FakeMake& make) {
  const OrStop<Script> script = make.Read();
  EXPECT_TRUE(script.stopped());
  // If the script was read whole after all, the empty string returned here also fails the caller's
  // comparison, since the cases expect a text that is not empty.
  return script.stopped() ? Shown(script.stop()) : std::string();
}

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

// MAIN.BAS is not added, because it is the script file itself and SetScript supplies it. The
// stamps all differ, so a time stored with the wrong entry shows up.
void AddExampleFiles(FakeFiles& files) {
  files.AddFile("SUB\\UTIL.BAS", "", At(9, 10));
  files.AddFile("FAST.OBJ", "", At(9, 20));
  files.AddFile("TOOLS.LIB", "", At(8, 0));
  files.AddFile("MAIN.EXE", "", At(10, 0));
}

TEST(ParserExampleTest, GivesEveryPartOfTheScriptWithItsTimes) {
  FakeMake make;
  make.SetScript(ExampleScript());
  AddExampleFiles(make.run.files);
  const Script script = ReadWhole(make);

  EXPECT_EQ(script.compiler_line, "COMPILER /O");
  EXPECT_EQ(script.linker_name, "LINKER");
  EXPECT_EQ(script.link_options, "/NOE");
  // The extra parentheses keep the commas inside the braces from being taken as separators of
  // macro arguments. MAIN gets the section's extension, and its options end before the quote that
  // starts the remark.
  EXPECT_EQ(ModulesOf(script), (std::vector<Module>{{"MAIN.BAS", "/E"}, {"SUB\\UTIL.BAS", ""}}));
  // Stops the test here if the count is wrong, as the indexing below would otherwise read past the
  // end of the vector.
  ASSERT_EQ(script.modules.size(), 2u);
  EXPECT_EQ(script.modules[0].source_time.stamp, At(9, 0));
  EXPECT_EQ(script.modules[1].source_time.stamp, At(9, 10));
  EXPECT_EQ(NamesOf(script.objects), std::vector<std::string>{"FAST.OBJ"});
  EXPECT_EQ(NamesOf(script.libraries), std::vector<std::string>{"TOOLS.LIB"});
  ASSERT_EQ(script.objects.size(), 1u);
  ASSERT_EQ(script.libraries.size(), 1u);
  EXPECT_EQ(script.objects[0].time.stamp, At(9, 20));
  EXPECT_EQ(script.libraries[0].time.stamp, At(8, 0));
  EXPECT_EQ(script.object_extension, ".OBJ");
  EXPECT_EQ(script.exe_base, "MAIN");
  EXPECT_EQ(script.exe_file, "MAIN.EXE");
  EXPECT_EQ(script.exe_time.stamp, At(10, 0));
  // With the executable present, its own time serves as the reference. When it is missing, the
  // parser goes on to the main module's object, which ParserLookupTest shows.
  EXPECT_EQ(script.reference_time.stamp, At(10, 0));
  EXPECT_FALSE(script.reported_missing);
  EXPECT_EQ(make.Output(), "");
  // The order matters as much as the names: all sources, then the executable named after the first
  // of them, then objects and libraries. MAIN.OBJ is absent because MAIN.EXE was found.
  EXPECT_EQ(
      make.run.files.lookups,
      (std::vector<std::string>{"MAIN.BAS", "SUB\\UTIL.BAS", "MAIN.EXE", "FAST.OBJ", "TOOLS.LIB"}));
}

struct ExampleErrorCase {
  // Handed to CaseName to label the case, so it should be unique within the suite and made of
  // characters that googletest accepts in test names.
  const char* name;
  // Spoils the example script.
  void (*spoil)(std::vector<std::string>& lines);
  // Counted from 1 at the top of the file, with the program text above the script included.
  int error_line;
};

class ParserExampleErrorTest : public ::testing::TestWithParam<ExampleErrorCase> {};

TEST_P(ParserExampleErrorTest, StopsWithTheLineNumber) {
  const ExampleErrorCase& c = GetParam();
  std::vector<std::string> lines = ExampleScript();
  // Spoils a fresh copy of the lines, so one case cannot affect another.
  c.spoil(lines);
  FakeMake make;
  make.SetScript(lines);
  AddExampleFiles(make.run.files);
  EXPECT_EQ(StopShown(make), "\r\nMake error in line " + std::to_string(c.error_line) + " \r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParserExampleErrorTest,
    ::testing::Values(
        ExampleErrorCase{"EntryWithoutTheMark",
                         [](std::vector<std::string>& lines) { lines[10] = "    SUB\\UTIL"; }, 11},
        ExampleErrorCase{"FileEndsBeforeTheClosingLine",
                         [](std::vector<std::string>& lines) { lines.resize(15); }, 16}),
    test_support::CaseName());

// What a script read whole holds.
// The sources are looked up a chunk of lines at a time, once the lines are
// read: what is reported, and in which order, is what looking each one up
// as its line was read gives, and nothing after the stop is looked up.
// Cases print as their label when a test fails.
using test_support::PrintTo;

struct SourceLookupCase {
  const char* name;
  std::vector<std::string> sources;  // the source section's lines
  std::vector<std::string> present;
  // Maps a completed file name to the reason the fake system gives. Such a failure stops the
  // parse, whereas a file that is merely missing is reported and parsing goes on.
  std::map<std::string, std::string> failing;  // lookups the system cannot answer
  std::string output;                          // the missing-file reports
  std::string stop;
  // Checked as an exact list, so a lookup made beyond the stop fails the case just as a missing
  // one does.
  std::vector<std::string> looked_up;  // after the script itself
};

class SourceLookupTest : public ::testing::TestWithParam<SourceLookupCase> {};

TEST_P(SourceLookupTest, ReportsAsLookingUpEachLineAsItWasRead) {
  const SourceLookupCase& c = GetParam();
  FakeMake make;
  std::vector<std::string> lines = {"'begin make", "'BC", "'LINK /X", "'begin BAS"};
  lines.insert(lines.end(), c.sources.begin(), c.sources.end());
  make.SetScript(lines);
  for (const std::string& name : c.present) make.run.files.AddFile(name, "", At(9, 30));
  for (const auto& [name, why] : c.failing) make.run.files.failing_lookups[name] = why;
  // Forgets whatever the set-up recorded, so that the list compared below holds nothing but the
  // lookups made while parsing.
  make.run.files.lookups.clear();

  // The parse has to run before the two checks below, since it is what fills the output and the
  // lookups.
  EXPECT_EQ(StopShown(make), c.stop);
  EXPECT_EQ(make.Output(), c.output);
  EXPECT_EQ(make.run.files.lookups, c.looked_up);
}

// In the first case GONE is still reported although the broken line is already known, and LATER,
// behind that line, is not looked up. In the second the failure on SICK comes earlier in the
// script than the broken line, so it is the stop that counts, and GONE is neither looked up nor
// reported. In the third both missing sources are reported before the stop for the absent closing
// line.
INSTANTIATE_TEST_SUITE_P(
    Cases, SourceLookupTest,
    ::testing::Values(SourceLookupCase{"MissingSourceBeforeALineError",
                                       {"'  ONE", "'  GONE", "    BROKEN", "'  LATER"},
                                       {"ONE.BAS"},
                                       {},
                                       "Error:  Cannot find GONE.BAS\r\n",
                                       "\r\nMake error in line 7 \r\n",
                                       {"ONE.BAS", "GONE.BAS"}},
                      SourceLookupCase{"LookupFailureBeforeALineError",
                                       {"'  ONE", "'  SICK", "'  GONE", "    BROKEN"},
                                       {"ONE.BAS"},
                                       {{"SICK.BAS", "Input/output error"}},
                                       "",
                                       FatalStopLine("Cannot look up SICK.BAS: Input/output error"),
                                       {"ONE.BAS", "SICK.BAS"}},
                      SourceLookupCase{
                          "MissingSourcesBeforeTheEndOfTheFile",
                          {"'  GONE", "'  ALSO"},
                          {},
                          {},
                          "Error:  Cannot find GONE.BAS\r\nError:  Cannot find ALSO.BAS\r\n",
                          "\r\nMake error in line 7 \r\n",
                          {"GONE.BAS", "ALSO.BAS"}}),
    test_support::CaseName());

// More sources than one chunk of lookups: each gets its own time.
TEST(SourceLookupTest, GivesEachOfManySourcesItsTime) {
  FakeMake make;
  std::vector<std::string> lines = {"'begin make", "'BC", "'LINK /X", "'begin BAS"};
  // Has to stay larger than one chunk of lookups, or the test no longer covers the step from one
  // chunk to the next.
  const int count = 40000;
  for (int i = 0; i < count; ++i) {
    const std::string name = "M" + std::to_string(i);
    lines.push_back("'  " + name);
    // Source i gets the stamp i + 1, so M0.BAS has 1 and M39999.BAS has 40000. As no two are
    // alike, a result put at the wrong index is caught, for instance when a later chunk starts
    // counting from zero again.
    make.run.files.AddFile(name + ".BAS", "", static_cast<FileStamp>(i + 1));
  }
  lines.push_back("'end make");
  make.SetScript(lines);
  const Script script = ReadWhole(make);
  ASSERT_EQ(script.modules.size(), static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // ASSERT ends the test at the first wrong time; a shift between chunks would otherwise print
    // thousands of failures.
    ASSERT_EQ(script.modules[i].source_time.stamp, i + 1) << script.modules[i].source_file;
  }
}

// The defaults fit the opening lines that Standard gives and a main module called MAIN, so a case
// names just the fields that differ. Designated initializers must follow the order of declaration,
// which makes the order of these fields part of how the cases are written.
struct Parsed {
  std::string compiler_line = "BC";
  std::string linker_name = "LINK";
  std::string link_options = "/X";
  std::string object_extension = ".OBJ";
  std::vector<Module> modules{};
  std::vector<std::string> objects{};
  std::vector<std::string> libraries{};
  std::string exe_base = "MAIN";
};

struct EdgeCase {
  const char* name;
  // The whole file, one string per line, with the opening line included; Standard builds it for
  // cases that need nothing special at the top.
  std::vector<std::string> script;
  // Files present besides the script MAIN.BAS.
  std::vector<std::string> files;
  Parsed parsed;
  // The missing-file reports.
  std::string output;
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
  FakeMake make;
  make.SetScript(c.script);
  // Gives every file the same stamp, as these cases check names and reports and not times.
  for (const std::string& name : c.files) make.run.files.AddFile(name, "", At(9, 30));
  const Script script = ReadWhole(make);
  const Parsed& p = c.parsed;

  EXPECT_EQ(script.compiler_line, p.compiler_line);
  EXPECT_EQ(script.linker_name, p.linker_name);
  EXPECT_EQ(script.link_options, p.link_options);
  EXPECT_EQ(script.object_extension, p.object_extension);
  EXPECT_EQ(ModulesOf(script), p.modules);
  // Objects and libraries have no options: a line is one name, blanks included, so "FAST /X"
  // becomes "FAST /X.OBJ".
  EXPECT_EQ(NamesOf(script.objects), p.objects);
  EXPECT_EQ(NamesOf(script.libraries), p.libraries);
  EXPECT_EQ(script.exe_base, p.exe_base);
  // Holds for an empty base too: a script whose source section has no entries gives the executable
  // ".EXE".
  EXPECT_EQ(script.exe_file, p.exe_base + ".EXE");
  // A report names the entry as completed, before it is split again: the module's file is "MAIN."
  // with the options "BAS", yet the report says "MAIN. BAS".
  EXPECT_EQ(make.Output(), c.output);
}

// Roles go by position. Without its compiler line a script gives "LINK /X" as the compiler,
// "begin" as the linker with the options "BAS", and "begin OBJ" as the source section, so FAST
// becomes the module FAST.OBJ. The first section's extension is whatever stands from position 7
// on, counted from 1: in "Sources: begin BAS" that is "s: begin BAS", so UTIL becomes "UTIL.s:
// begin BAS", which splits at the blank into the file "UTIL.s:" and the options "begin BAS".
INSTANTIATE_TEST_SUITE_P(
    Cases, ParserEdgeTest,
    ::testing::Values(
        EdgeCase{"BeginMakefileOpens",
                 {"REM build rules: BEGIN MAKEFILE", "'BC", "'LINK /X", "'begin BAS", "'MAIN",
                  "'end make"},
                 {},
                 {.modules = {{"MAIN.BAS", ""}}},
                 ""},
        EdgeCase{"OpeningKeywordInAnyCaseInProgramText",
                 {"PRINT \"Begin Make\"", "'BC", "'LINK /X", "'begin BAS", "'MAIN", "'end make"},
                 {},
                 {.modules = {{"MAIN.BAS", ""}}},
                 ""},
        EdgeCase{"MissingCompilerLineShiftsEveryRole",
                 {"'begin make", "'LINK /X", "'begin BAS", "'begin OBJ", "'FAST", "'end make"},
                 {"FAST.OBJ"},
                 {.compiler_line = "LINK /X",
                  .linker_name = "begin",
                  .link_options = "BAS",
                  .modules = {{"FAST.OBJ", ""}},
                  .exe_base = "FAST"},
                 ""},
        EdgeCase{"SectionNameKeepsItsCase",
                 {"'begin make", "'BC", "'LINK /X", "'  begin bas", "'MAIN", "'end make"},
                 {"MAIN.bas"},
                 {.modules = {{"MAIN.bas", ""}}},
                 ""},
        // The extension ". BAS" holds a blank, which then ends the file name.
        EdgeCase{"SectionNameFromPosition7",
                 {"'begin make", "'BC", "'LINK /X", "'begin  BAS", "'MAIN", "'end make"},
                 {},
                 {.modules = {{"MAIN.", "BAS"}}},
                 "Error:  Cannot find MAIN. BAS\r\n"},
        EdgeCase{"FirstSectionKeywordCountsAnywhere",
                 {"'begin make", "'BC", "'LINK /X", "'Sources: begin BAS", "'MAIN.BAS", "'UTIL",
                  "'end make"},
                 {},
                 {.modules = {{"MAIN.BAS", ""}, {"UTIL.s:", "begin BAS"}}},
                 "Error:  Cannot find UTIL.s: begin BAS\r\n"},
        EdgeCase{
            "BeginnerAndBeginAloneAreEntries",
            Standard({"'BEGINNER", "'begin", "'begin OBJ", "'begin", "'BEGINNER.X", "'end make"}),
            {"BEGINNER.BAS", "begin.BAS", "begin.OBJ", "BEGINNER.X"},
            {.modules = {{"BEGINNER.BAS", ""}, {"begin.BAS", ""}},
             .objects = {"begin.OBJ", "BEGINNER.X"},
             .exe_base = "BEGINNER"},
            ""},
        EdgeCase{"EndMakeCountsOnlyAtTheStart",
                 Standard({"'MAIN", "'the end make", "'END MAKEFILE", "not a script line"}),
                 {"the.BAS"},
                 {.modules = {{"MAIN.BAS", ""}, {"the.BAS", "end make"}}},
                 ""},
        EdgeCase{"ObjectLineIsTakenWhole",
                 Standard({"'MAIN", "'begin OBJ", "'FAST /X", "'end make"}),
                 {},
                 {.modules = {{"MAIN.BAS", ""}}, .objects = {"FAST /X.OBJ"}},
                 "Error:  Cannot find FAST /X.OBJ\r\n"},
        EdgeCase{"SectionsWithoutEntries",
                 Standard({"'begin OBJ", "'begin LIB", "'end make"}),
                 {},
                 {.exe_base = ""},
                 ""},
        EdgeCase{"EmptyObjectSectionBeforeTheLibraries",
                 Standard({"'MAIN", "'begin OBJ", "'begin LIB", "'TOOLS", "'end make"}),
                 {"TOOLS.LIB"},
                 {.modules = {{"MAIN.BAS", ""}}, .libraries = {"TOOLS.LIB"}},
                 ""},
        EdgeCase{
            "BeginEndsTheLibrarySection",
            Standard({"'MAIN", "'begin OBJ", "'FAST", "'begin LIB", "'TOOLS", "'begin MORE",
                      "PRINT \"not a script line\"", "'EXTRA"}),
            {"FAST.OBJ", "TOOLS.LIB"},
            {.modules = {{"MAIN.BAS", ""}}, .objects = {"FAST.OBJ"}, .libraries = {"TOOLS.LIB"}},
            ""},
        EdgeCase{"ScriptEndsAfterTheSourceSection",
                 Standard({"'MAIN", "'UTIL /Q", "'end make", "PRINT \"not a script line\""}),
                 {"UTIL.BAS"},
                 {.modules = {{"MAIN.BAS", ""}, {"UTIL.BAS", "/Q"}}},
                 ""},
        EdgeCase{"LaterSectionNamesGiveTheirExtensions",
                 Standard({"'MAIN", "'begin obj", "'FAST", "'begin lib", "'TOOLS", "'end make"}),
                 {"FAST.obj", "TOOLS.lib"},
                 {.object_extension = ".obj",
                  .modules = {{"MAIN.BAS", ""}},
                  .objects = {"FAST.obj"},
                  .libraries = {"TOOLS.lib"}},
                 ""},
        // An entry gets its section's extension when the last component of
        // its name has no dot; each part keeps its letter case.
        EdgeCase{"EntryNamesCompletedByTheirLastComponent",
                 Standard({"'MAIN", "'LIB\\UTIL", "'UTIL.", "'../UTIL", "'util", "'V1.2/UTIL",
                           "'begin OBJ", "'MAIN.BAS", "'../FAST", "'end make"}),
                 {"LIB\\UTIL.BAS", "UTIL.", "../UTIL.BAS"},
                 {.modules = {{"MAIN.BAS", ""},
                              {"LIB\\UTIL.BAS", ""},
                              {"UTIL.", ""},
                              {"../UTIL.BAS", ""},
                              {"util.BAS", ""},
                              {"V1.2/UTIL.BAS", ""}},
                  .objects = {"MAIN.BAS", "../FAST.OBJ"}},
                 "Error:  Cannot find util.BAS\r\n"
                 "Error:  Cannot find V1.2/UTIL.BAS\r\n"
                 "Error:  Cannot find ../FAST.OBJ\r\n"},
        EdgeCase{"MainModuleAboveTheDirectory",
                 Standard({"'../MAIN.BAS", "'../UTIL", "'end make"}),
                 {"../MAIN.BAS", "../UTIL.BAS"},
                 {.modules = {{"../MAIN.BAS", ""}, {"../UTIL.BAS", ""}}, .exe_base = "../MAIN"},
                 ""},
        EdgeCase{"MainModuleInADottedDirectory",
                 Standard({"'V1.2/MAIN.BAS", "'end make"}),
                 {"V1.2/MAIN.BAS"},
                 {.modules = {{"V1.2/MAIN.BAS", ""}}, .exe_base = "V1.2/MAIN"},
                 ""},
        EdgeCase{"MainModuleWithTwoDots",
                 Standard({"'MAIN.TEST.BAS", "'end make"}),
                 {"MAIN.TEST.BAS"},
                 {.modules = {{"MAIN.TEST.BAS", ""}}, .exe_base = "MAIN.TEST"},
                 ""},
        EdgeCase{"BlanksBehindTheFirstWordAreKept",
                 {"'begin make", "'BC", "'LINK   /A", "'begin BAS", "'MAIN   /E", "'end make"},
                 {},
                 {.link_options = "  /A", .modules = {{"MAIN.BAS", "/E"}}},
                 ""},
        EdgeCase{"CompilerAndLinkerLinesMayBeEmpty",
                 {"'begin make", "'", "'  'no linker", "'begin BAS", "'MAIN", "'end make"},
                 {},
                 {.compiler_line = "",
                  .linker_name = "",
                  .link_options = "",
                  .modules = {{"MAIN.BAS", ""}}},
                 ""},
        EdgeCase{"LinkerLineWithTheNameAlone",
                 {"'begin make", "'BC", "'LINK", "'begin BAS", "'MAIN", "'end make"},
                 {},
                 {.link_options = "", .modules = {{"MAIN.BAS", ""}}},
                 ""},
        EdgeCase{
            "EmptyContentsArePassedOverInEverySection",
            Standard({"'MAIN", "'", "   ", "'begin OBJ", "' 'note", "'FAST", "'begin LIB", "'",
                      "'TOOLS", "'end make"}),
            {"FAST.OBJ", "TOOLS.LIB"},
            {.modules = {{"MAIN.BAS", ""}}, .objects = {"FAST.OBJ"}, .libraries = {"TOOLS.LIB"}},
            ""}),
    test_support::CaseName());

// Each module's object is named after its source, cut at the last dot of
// the source's last component, with the object section's extension; its
// depfile beside the object; its command as the run gives it, in the form
// the options chose. The script carries them for every later stage.
TEST(ParserObjectTest, ObjectOfEachModuleStandsBesideItsSource) {
  // Both forms run on the same script, because the choice must change the commands alone and leave
  // the object, depfile and executable names as they are.
  for (const bool short_form : {false, true}) {
    SCOPED_TRACE(short_form ? "/2" : "default form");
    FakeMake make;
    make.options.short_compile_form = short_form;
    // The entries differ in where their dots stand. "../lib/lz4" and "V1.2/main" have none in the
    // last component and get ".c", while "foo.test.c" is already complete and loses just its last
    // ending when the object is named. None of these files exists, which leads to reports but not
    // to a stop.
    make.SetScript({"'begin make", "'cc -c", "'cc", "'begin c", "'../lib/lz4 -O2", "'foo.test.c",
                    "'V1.2/main", "'begin o", "'end make"});
    const Script script = ReadWhole(make);
    std::vector<std::string> objects;
    std::vector<std::string> depfiles;
    std::vector<std::string> commands;
    for (const SourceModule& module : script.modules) {
      objects.push_back(module.object_file);
      depfiles.push_back(module.depfile);
      commands.push_back(module.compile_command);
    }
    EXPECT_EQ(objects, (std::vector<std::string>{"../lib/lz4.o", "foo.test.o", "V1.2/main.o"}));
    EXPECT_EQ(depfiles, (std::vector<std::string>{"../lib/lz4.d", "foo.test.d", "V1.2/main.d"}));
    // A module without options keeps the blank that would stand before them: "cc -c foo.test.c "
    // ends in one, and the default form has it before the semicolon.
    const std::vector<std::string> expected =
        short_form ? std::vector<std::string>{"cc -c ../lib/lz4.c -O2", "cc -c foo.test.c ",
                                              "cc -c V1.2/main.c "}
                   : std::vector<std::string>{"cc -c ../lib/lz4.c, ../lib/lz4.o -O2;",
                                              "cc -c foo.test.c, foo.test.o ;",
                                              "cc -c V1.2/main.c, V1.2/main.o ;"};
    EXPECT_EQ(commands, expected);
    // The first module gives the executable its directory as well as its name.
    EXPECT_EQ(script.exe_file, "../lib/lz4.EXE");
  }
}

// A source entry's first word, completed, names the file; the rest of the
// entry, blanks trimmed, is the options. An extension with a blank in it
// splits the completed name again.
TEST(SplitSourceEntryTest, NameAndOptions) {
  struct SplitCase {
    std::string completed_name;
    std::string rest;
    Module module;
  };
  // Trimming takes blanks and not tabs, so "\t/E\t" comes through unchanged, and blanks between
  // options stay. In the last case the name is cut at its blank and the part cut off goes in front
  // of the rest, joined by one blank: "X" and "/Z" give "X /Z".
  const std::vector<SplitCase> cases = {
      {"MAIN.BAS", "  /E", {"MAIN.BAS", "/E"}},
      {"UTIL.BAS", "", {"UTIL.BAS", ""}},
      {"", "", {"", ""}},
      {"LIB\\UTIL.BAS", " /A /B  ", {"LIB\\UTIL.BAS", "/A /B"}},
      {"MAIN.BAS", "\t/E\t", {"MAIN.BAS", "\t/E\t"}},
      {"UTIL.BAS X", "/Z", {"UTIL.BAS", "X /Z"}},
  };
  for (const SplitCase& c : cases) {
    // The quotes make leading and trailing blanks visible in a failure message.
    SCOPED_TRACE("'" + c.completed_name + "' + '" + c.rest + "'");
    const SourceModule module = SplitSourceEntry(c.completed_name, c.rest);
    // Parentheses are needed around the braces here as well, because of the comma between the two
    // fields.
    EXPECT_EQ((Module{module.source_file, module.options}), c.module);
  }
}

// The opening keyword is found wherever it stands in the line, also across
// the pieces in which a long line is read, and behind partial matches.
class OpeningKeywordPositionTest : public ::testing::TestWithParam<int> {};

TEST_P(OpeningKeywordPositionTest, OpensTheScript) {
  std::string prefix;
  // Repeats the letters of BEGIN up to the length wanted: 7 gives "BEGINBE", so the line reads
  // "REM BEGINBEBegin Make". A search that fails to start afresh after a partial match would miss
  // the keyword behind it.
  for (int i = 0; i < GetParam(); ++i) prefix += "BEGIN"[i % 5];
  FakeMake make;
  make.SetScript(
      {"REM " + prefix + "Begin Make", "'BC", "'LINK /X", "'begin BAS", "'MAIN", "'end make"});
  const Script script = ReadWhole(make);
  EXPECT_EQ(script.compiler_line, "BC");
  EXPECT_EQ(ModulesOf(script), (std::vector<Module>{{"MAIN.BAS", ""}}));
}

// The small values end the prefix at different points within BEGIN. Those from 115 to 121 move the
// ten-character keyword one column at a time, from columns 120 to 129 up to columns 126 to 135, so
// a break between pieces in that stretch cuts it at different letters.
INSTANTIATE_TEST_SUITE_P(Positions, OpeningKeywordPositionTest,
                         ::testing::Values(0, 1, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 115, 116, 117,
                                           118, 119, 120, 121, 130));

TEST(ParserLookupTest, ReportsEachMissingEntryInOrderAndTheReferenceSilently) {
  FakeMake make;
  // MAIN is present because it is the script itself; the other entries and the executable are
  // missing.
  make.SetScript(MakeScript({.linker = "LINK /X",
                             .sources = {"MAIN", "UTIL"},
                             .objects = {"FAST"},
                             .libraries = {"TOOLS"}}));
  const Script script = ReadWhole(make);
  EXPECT_EQ(make.Output(),
            "Error:  Cannot find UTIL.BAS\r\n"
            "Error:  Cannot find FAST.OBJ\r\n"
            "Error:  Cannot find TOOLS.LIB\r\n");
  // MAIN.EXE is not found, so MAIN.OBJ is tried next, before the listed objects. Neither appears
  // in the output above, as a missing reference is no error in the script.
  EXPECT_EQ(make.run.files.lookups,
            (std::vector<std::string>{"MAIN.BAS", "UTIL.BAS", "MAIN.EXE", "MAIN.OBJ", "FAST.OBJ",
                                      "TOOLS.LIB"}));
  EXPECT_TRUE(script.reported_missing);
  ASSERT_EQ(script.modules.size(), 2u);
  EXPECT_EQ(script.modules[0].source_time.stamp, At(9, 0));
  // A missing source stays in the list with a default state, so the modules still match the
  // script's entries one for one.
  EXPECT_EQ(script.modules[1].source_time, EntryState{});
}

struct StopCase {
  const char* name;
  // Raw bytes and not lines, since some cases depend on a missing line end or an empty file.
  std::string bytes;
  std::string shown;
};

class ParserStopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(ParserStopTest, StopsWithTheMessage) {
  const StopCase& c = GetParam();
  // A name other than the default shows that the message takes the file name from the run.
  FakeMake make("PROG.BAS");
  make.SetScript(c.bytes);
  EXPECT_EQ(StopShown(make), c.shown);
  // Reading returns the stop without printing it, so nothing may have reached the output.
  EXPECT_EQ(make.Output(), "");
}

// In the near misses, \xC2, \xC5 and \xC1 are the letters B, E and A with the top bit set; a
// comparison that ignored that bit would take them for the keyword. In the case without a compiler
// line "begin BAS" is used up as the linker line, so 'MAIN stands where the first section line is
// due. An opening line counts once its line end has been read, so the one at the very end of a
// file goes unseen.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParserStopTest,
    ::testing::Values(
        StopCase{"NoOpeningLine", CrLfLines({"PRINT 1", "END"}),
                 FatalStopLine("Make script not found in PROG.BAS")},
        StopCase{"NearMissesDoNotOpen",
                 CrLfLines({"REM BEGIN\tMAKE", "REM BEGINMAKE", "REM BEGIN MAK", "REM BEGIN_MAKE",
                            "REM \xC2\xC5GIN MAKE", "REM B\xC5GIN MAKE", "REM BEGIN M\xC1KE"}),
                 FatalStopLine("Make script not found in PROG.BAS")},
        StopCase{"EmptyFile", "", FatalStopLine("Make script not found in PROG.BAS")},
        StopCase{"OpeningLineWithoutLineEndIsNeverExamined", "PRINT 1\r\n'begin make",
                 FatalStopLine("Make script not found in PROG.BAS")},
        StopCase{"NoSectionLineWhereTheCompilerLineIsMissing",
                 CrLfLines({"'begin make", "'LINK /X", "'begin BAS", "'MAIN", "'end make"}),
                 FatalStopLine("Invalid make script format")},
        StopCase{"BeginWithoutItsBlank",
                 CrLfLines({"'begin make", "'BC", "'LINK", "'BEGINNER BAS", "'MAIN", "'end make"}),
                 FatalStopLine("Invalid make script format")},
        StopCase{"EndOfFileAfterTheOpeningLine", "'begin make\r\n",
                 "\r\nMake error in line 2 \r\n"}),
    test_support::CaseName());

// A script names any number of files: each entry is looked up when it is
// read, in script order, the executable right after the sources, and every
// missing one is reported.
struct EntryCountCase {
  const char* name;
  int sources;
  int objects;
  int libraries;
};

class ParserEntryCountTest : public ::testing::TestWithParam<EntryCountCase> {};

// Counts from 1, so "S" with 3 gives S1, S2, S3. A count of 0 gives an empty list, which the cases
// without objects or libraries rely on.
std::vector<std::string> Numbered(const char* prefix, int count, const char* extension = "") {
  std::vector<std::string> names;
  for (int n = 1; n <= count; ++n) names.push_back(prefix + std::to_string(n) + extension);
  return names;
}

// Takes the first list by value and appends to that copy, so calls can be nested and the caller's
// lists stay usable for later checks.
std::vector<std::string> Joined(std::vector<std::string> names,
                                const std::vector<std::string>& more) {
  names.insert(names.end(), more.begin(), more.end());
  return names;
}

TEST_P(ParserEntryCountTest, ReadsLooksUpAndReportsEveryEntry) {
  const EntryCountCase& c = GetParam();
  FakeMake make;
  // The script has the names without extensions; the lists below carry them, so the comparison
  // also checks that each section adds its own.
  make.SetScript(MakeScript({.sources = Numbered("S", c.sources),
                             .objects = Numbered("X", c.objects),
                             .libraries = Numbered("L", c.libraries)}));
  // Sources are present, objects and libraries missing.
  const std::vector<std::string> sources = Numbered("S", c.sources, ".BAS");
  for (const std::string& name : sources) make.run.files.AddFile(name, "", At(9, 30));
  // Keeps the expected lookups to one name between sources and objects. If it were missing, the
  // parser would also try the main module's object, as it does in ParserLookupTest.
  make.run.files.AddFile("S1.EXE", "", At(10, 0));
  const std::vector<std::string> objects = Numbered("X", c.objects, ".OBJ");
  const std::vector<std::string> libraries = Numbered("L", c.libraries, ".LIB");

  const Script script = ReadWhole(make);

  std::vector<std::string> source_files;
  for (const SourceModule& module : script.modules) source_files.push_back(module.source_file);
  EXPECT_EQ(source_files, sources);
  EXPECT_EQ(NamesOf(script.objects), objects);
  EXPECT_EQ(NamesOf(script.libraries), libraries);
  EXPECT_EQ(make.run.files.lookups,
            Joined(Joined(Joined(sources, {"S1.EXE"}), objects), libraries));
  std::string reports;
  // Follows script order, objects before libraries. Sources are left out because all of them were
  // added above.
  for (const std::string& name : Joined(objects, libraries)) {
    reports += "Error:  Cannot find " + name + "\r\n";
  }
  EXPECT_EQ(make.Output(), reports);
}

// The totals lie around 32 entries: 30 + 1 + 1 is exactly 32, and the next three cases make the
// 33rd entry a source, an object and a library in turn. A fixed table of 32 in any section, or one
// shared by all, would fail here, and the last two cases go far beyond it.
INSTANTIATE_TEST_SUITE_P(Cases, ParserEntryCountTest,
                         ::testing::Values(EntryCountCase{"ThirtyTwoEntries", 30, 1, 1},
                                           EntryCountCase{"ThirtyThreeSources", 33, 0, 0},
                                           EntryCountCase{"ThirtyThirdEntryAnObject", 32, 1, 0},
                                           EntryCountCase{"ThirtyThirdEntryALibrary", 31, 1, 1},
                                           EntryCountCase{"HundredOfEach", 100, 100, 100},
                                           EntryCountCase{"ThousandSources", 1000, 0, 0}),
                         test_support::CaseName());

}  // namespace
}  // namespace velm
