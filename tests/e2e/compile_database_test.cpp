// /D: compile_commands.json as velm writes it, as clang-tidy reads it, and
// where it cannot be written.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "e2e/e2e_support.h"
#include "e2e/project_fixture_support.h"

namespace velm::e2e {
namespace {

// A C project built with the machine's own compiler.
class CompileDatabaseTest : public ::testing::Test, public ProjectFolder {
 protected:
  RunResult Make(const std::vector<std::string>& arguments) const {
    return RunVelm(arguments, 120);
  }

  // Two C modules; util.c will not compile without the macro its script
  // line defines.
  void WriteCProject() {
    WriteProjectFile(
        "main.c",
        CrLfLines({"/* BEGIN MAKE", "'  cc -c", "'  velm-link", "'  begin c",
                   "'    main.c -o main.o", "'    util.c -o util.o -DNEEDED=1", "'  begin o",
                   "'end make */", "int util(void);", "int main(void) { return util(); }"}),
        At("09:00"));
    // The #error turns a lost option into a failed compile, so an object for util.c, or a tidy run
    // that succeeds, proves that -DNEEDED=1 arrived.
    WriteProjectFile("util.c",
                     "#ifndef NEEDED\n#error NEEDED is not defined\n#endif\n"
                     "int util(void) { return 0; }\n",
                     At("09:00"));
  }

  // The exact bytes expected, with the modules in script order and the last newline included.
  // AnUnchangedDatabaseIsNotWritten plants this same text, so a change of layout in velm must be
  // followed here.
  std::string Database() const {
    // The path with symbolic links resolved. If the temporary folder is reached through a link,
    // project_ and the directory in the database differ as text.
    const std::string directory = std::filesystem::canonical(project_).string();
    return "[\n"
           "  {\n"
           "    \"directory\": \"" +
           directory +
           "\",\n"
           "    \"command\": \"cc -c main.c -o main.o\",\n"
           "    \"file\": \"main.c\",\n"
           "    \"output\": \"main.o\"\n"
           "  },\n"
           "  {\n"
           "    \"directory\": \"" +
           directory +
           "\",\n"
           "    \"command\": \"cc -c util.c -o util.o -DNEEDED=1\",\n"
           "    \"file\": \"util.c\",\n"
           "    \"output\": \"util.o\"\n"
           "  }\n"
           "]\n";
  }

  // clang-tidy on util.c with the database in the project, if any.
  RunResult ClangTidy() const {
    return RunProgram("/bin/sh",
                      {.arguments = {"-c", "exec clang-tidy --quiet --config={} -p . util.c"},
                       .working_directory = project_,
                       .environment = {"PATH=/usr/bin:/bin"},
                       .timeout_seconds = 120,
                       .pid_file = ""});
  }
};

TEST_F(CompileDatabaseTest, WrittenForEveryModuleThenTheRunGoesOn) {
  WriteCProject();

  const RunResult result = Make({"main.c", "/2/D/C"});

  EXPECT_EQ(Ending(result), "exit 0") << result.output;
  // ReadFile gives an optional, so a missing database fails the comparison like a wrong one.
  EXPECT_EQ(ReadFile(InProject("compile_commands.json")), Database());
  EXPECT_TRUE(EntryExists(InProject("main.o")) && EntryExists(InProject("util.o")));
}

// Editors read the file again on every change: one that would not change
// keeps its time.
TEST_F(CompileDatabaseTest, AnUnchangedDatabaseIsNotWritten) {
  WriteCProject();
  // The same bytes velm would produce, under an old time: only a skipped write leaves that time in
  // place.
  WriteProjectFile("compile_commands.json", Database(), At("08:00"));

  ASSERT_EQ(Ending(Make({"main.c", "/2/D/C"})), "exit 0");

  struct stat status {};
  ASSERT_EQ(stat(InProject("compile_commands.json").c_str(), &status), 0);
  // 1715328000 is 2024-05-10 08:00:00 UTC, the time the planted file was given.
  EXPECT_EQ(status.st_mtime, 1715328000) << "rewritten";
}

TEST_F(CompileDatabaseTest, ClangTidyReadsIt) {
  if (!EntryExists("/usr/bin/clang-tidy")) GTEST_SKIP() << "clang-tidy is not installed";
  WriteCProject();
  EXPECT_NE(Ending(ClangTidy()), "exit 0") << "util.c compiled without its macro";

  ASSERT_EQ(Ending(Make({"main.c", "/2/D/C"})), "exit 0");

  const RunResult tidy = ClangTidy();
  EXPECT_EQ(Ending(tidy), "exit 0") << tidy.output;
}

TEST_F(CompileDatabaseTest, ADryRunWritesNone) {
  WriteCProject();

  ASSERT_EQ(Ending(Make({"main.c", "/2/D/N"})), "exit 0");

  EXPECT_FALSE(EntryExists(InProject("compile_commands.json")));
}

struct UnwritableCase {
  const char* name;
  // Puts the obstacle into the project folder it is given, before the snapshot is taken.
  void (*plant)(const std::string& project);
  const char* reason;
};

class UnwritableDatabaseTest : public CompileDatabaseTest,
                               public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableDatabaseTest, StopsAndLeavesTheOldOne) {
  WriteCProject();
  GetParam().plant(project_);
  // Taken after planting, so the obstacle belongs to the state that must not change.
  const Snapshot before = TakeSnapshot(project_);

  // Both modules have yet to be compiled, so an object file in the later snapshot would show that
  // the run went on past the failure.
  const RunResult result = Make({"main.c", "/2/D"});

  EXPECT_EQ(result.output,
            FatalStopLine(std::string("Cannot write compile_commands.json: ") + GetParam().reason));
  EXPECT_EQ(Ending(result), "exit 1");
  EXPECT_EQ(SnapshotDifferences(before, TakeSnapshot(project_)), std::vector<std::string>{})
      << "the old file changed, a temporary file was left, or a module was compiled";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableDatabaseTest,
    ::testing::Values(UnwritableCase{"Directory",
                                     [](const std::string& project) {
                                       MakeDirectory(project + "/compile_commands.json");
                                     },
                                     "it is not a regular file"},
                      // A link is followed: it leads to what cannot be written.
                      UnwritableCase{
                          "SymbolicLinkToADirectory",
                          [](const std::string& project) {
                            MakeDirectory(project + "/build");
                            ASSERT_EQ(
                                symlink("build", (project + "/compile_commands.json").c_str()), 0);
                          },
                          "it is not a regular file"}),
    test_support::CaseName());

struct LinkedDatabaseCase {
  const char* name;
  // False leaves the link dangling, though the build folder itself exists in both cases.
  bool target_exists;
};

class LinkedDatabaseTest : public CompileDatabaseTest,
                           public ::testing::WithParamInterface<LinkedDatabaseCase> {};

// As clangd is usually set up: the database lives in the build folder and a
// link in the project leads there. It is written where the link leads,
// through a temporary beside that file, and the link stays.
TEST_P(LinkedDatabaseTest, IsWrittenWhereTheLinkLeads) {
  WriteCProject();
  MakeDirectory(InProject("build"));
  // The old text differs from the expected database, so the file has to be replaced and cannot
  // pass as unchanged.
  if (GetParam().target_exists) WriteFile(InProject("build/compile_commands.json"), "[]\n");
  ASSERT_EQ(symlink("build/compile_commands.json", InProject("compile_commands.json").c_str()), 0);

  const RunResult result = Make({"main.c", "/2/D/C"});

  EXPECT_EQ(Ending(result), "exit 0") << result.output;
  EXPECT_EQ(ReadFile(InProject("build/compile_commands.json")), Database());
  // readlink does not end the text with a null. The zeroed array and the size less one make sure
  // that one follows.
  char target[256] = {};
  // On a regular file readlink returns -1, which is how a replaced link shows.
  ASSERT_GT(readlink(InProject("compile_commands.json").c_str(), target, sizeof target - 1), 0)
      << "the link was replaced";
  EXPECT_EQ(std::string(target), "build/compile_commands.json");
  std::vector<std::string> beside;
  for (const auto& entry : std::filesystem::directory_iterator(InProject("build"))) {
    beside.push_back(entry.path().filename());
  }
  EXPECT_EQ(beside, std::vector<std::string>{"compile_commands.json"}) << "a temporary was left";
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkedDatabaseTest,
                         ::testing::Values(LinkedDatabaseCase{"ToTheFile", true},
                                           // A link to nowhere makes the file it names.
                                           LinkedDatabaseCase{"ToNowhere", false}),
                         test_support::CaseName());

// The files velm replaces keep the permission bits they had: a private
// database or log stays private.
TEST_F(CompileDatabaseTest, ReplacedFilesKeepTheirPermissions) {
  WriteCProject();
  // Both old texts differ from what velm writes, since a file that is left alone would keep its
  // bits anyway.
  WriteProjectFile("compile_commands.json", "[]\n", At("08:00"));
  WriteProjectFile(".velm_log", "not a log\n", At("08:00"));
  // The two files get different modes, so bits taken from the wrong file would be noticed.
  ASSERT_EQ(chmod(InProject("compile_commands.json").c_str(), 0600), 0);
  ASSERT_EQ(chmod(InProject(".velm_log").c_str(), 0640), 0);

  ASSERT_EQ(Ending(Make({"main.c", "/2/D/C"})), "exit 0");

  struct stat database {
  }, log{};
  ASSERT_EQ(stat(InProject("compile_commands.json").c_str(), &database), 0);
  ASSERT_EQ(stat(InProject(".velm_log").c_str(), &log), 0);
  EXPECT_EQ(ReadFile(InProject("compile_commands.json")), Database());
  // The mask drops the file type and keeps the permission bits: 0100600 & 07777 is 0600.
  EXPECT_EQ(database.st_mode & 07777, 0600u);
  EXPECT_EQ(log.st_mode & 07777, 0640u);
}

TEST_F(CompileDatabaseTest, AReadOnlyFolderStopsTheRun) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  WriteCProject();
  WriteProjectFile("compile_commands.json", "[]\n", At("08:00"));
  // Takes away the right to create entries in the folder, while the database file itself stays
  // writable. Success would need no new file beside it.
  ASSERT_EQ(chmod(project_.c_str(), 0555), 0);

  const RunResult result = Make({"main.c", "/2/D"});
  // Restored before the checks, so the folder can be emptied afterwards however they end. An
  // ASSERT between the two chmod calls could return early and leave it read-only.
  chmod(project_.c_str(), 0755);

  EXPECT_EQ(result.output, FatalStopLine("Cannot write compile_commands.json: Permission denied"));
  EXPECT_EQ(ReadFile(InProject("compile_commands.json")), "[]\n");
}

}  // namespace
}  // namespace velm::e2e
