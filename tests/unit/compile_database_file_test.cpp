// /D: compile_commands.json kept in step with the script, written only when
// its bytes change, before the first compile; a failure to write it stops
// the run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/blocks.h"
#include "fake/fake_run.h"
#include "unit/project_harness.h"

namespace velm {
namespace {

// Puts a two-module project through whole runs with /D and compares the text of the database, the
// commands run and the console output with what is expected. DatabaseRun builds the project, sets
// the command line and hooks the fake's commands. A test then arranges files or a failing replace
// before it calls Make, and reads the same fake afterwards.
const char* const kDatabase = "compile_commands.json";
// Both modules are listed although only UTIL is out of date. UTIL has no options, so its command
// ends in the blank that stands before -O2 in MAIN's.
const std::string kText =
    "[\n"
    "  {\n"
    "    \"directory\": \"/home/user/project\",\n"
    "    \"command\": \"cc -c MAIN.BAS -O2\",\n"
    "    \"file\": \"MAIN.BAS\",\n"
    "    \"output\": \"MAIN.OBJ\"\n"
    "  },\n"
    "  {\n"
    "    \"directory\": \"/home/user/project\",\n"
    "    \"command\": \"cc -c UTIL.BAS \",\n"
    "    \"file\": \"UTIL.BAS\",\n"
    "    \"output\": \"UTIL.OBJ\"\n"
    "  }\n"
    "]\n";

// MAIN -O2 and UTIL, UTIL out of date.
struct DatabaseRun {
  explicit DatabaseRun(const std::string& options_word) {
    run.command_tail = "main " + options_word;
    // The database is written before the first compile starts.
    run.commands.on_command = [this](const std::string&) {
      written_before_commands = written_before_commands || !run.files.replacements.empty();
    };
  }
  // Tells a rewrite from a file left alone, which the contents cannot do when the bytes are the
  // same.
  bool Replaced(const std::string& name) const {
    for (const std::string& replaced : run.files.replacements) {
      if (replaced == name) return true;
    }
    return false;
  }

  FakeProject project{
      {.compiler = "cc -c", .sources = {"MAIN -O2", "UTIL"}, .edited = {"UTIL.BAS"}}};
  // Bound to a part of project, so project has to be declared, and so built, before it.
  FakeRun& run = project.run;
  bool written_before_commands = false;
};

TEST(CompileDatabaseRun, WrittenBeforeTheFirstCompileWithTheCommandsOfTheForm) {
  DatabaseRun database("/2/D");

  EXPECT_EQ(database.run.Make(), 0);

  EXPECT_EQ(database.run.files.files[kDatabase].contents, kText);
  EXPECT_TRUE(database.written_before_commands);
  // MAIN is up to date: it has an entry in the database but no compile here.
  EXPECT_EQ(database.run.commands.Commands(),
            (std::vector<std::string>{"cc -c UTIL.BAS ", "LINK @VELM.RSP"}));
}

TEST(CompileDatabaseRun, NotWrittenWhenItsBytesWouldNotChange) {
  DatabaseRun database("/2/D");
  database.run.files.AddFile(kDatabase, kText, At(8, 0));

  EXPECT_EQ(database.run.Make(), 0);

  EXPECT_FALSE(database.Replaced(kDatabase));
}

TEST(CompileDatabaseRun, WrittenWithLinkOnlyAndNotInADryRun) {
  DatabaseRun link_only("/2/D/L");
  EXPECT_EQ(link_only.run.Make(), 0);
  EXPECT_EQ(link_only.run.files.files[kDatabase].contents, kText);

  // A second project, as the first one already holds a database from its run.
  DatabaseRun dry("/2/D/N");
  EXPECT_EQ(dry.run.Make(), 0);
  // Asks with count, since indexing with [] would itself add the entry.
  EXPECT_EQ(dry.run.files.files.count(kDatabase), 0u);
}

TEST(CompileDatabaseRun, AFailureToWriteItStopsTheRunBeforeAnyCompile) {
  DatabaseRun database("/2/D");
  database.run.files.failing_replace[kDatabase] = "Permission denied";

  EXPECT_EQ(database.run.Make(), 1);

  EXPECT_EQ(database.run.console.plain_output,
            test_blocks::FatalStopLine("Cannot write compile_commands.json: Permission denied"));
  // The list is empty, so the link did not run either.
  EXPECT_EQ(database.run.commands.Commands(), std::vector<std::string>{});
}

}  // namespace
}  // namespace velm
