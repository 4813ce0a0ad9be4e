// Commands remembered in .velm_log, with the machine's real C compiler on the
// bundled example and with the fake tools: a changed command builds again,
// a first run over objects built without a log builds nothing, and only a
// command that succeeded is remembered.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "e2e/e2e_support.h"
#include "e2e/project_fixture_support.h"
#include "e2e/real_tools.h"

#ifdef VELM_LINK_BINARY

namespace velm::e2e {
namespace {

// The sources of the example, dated well before any build; what was built
// keeps the times its tools gave it.
const char* const kSources[] = {"main.c", "greet.c", "greet.h", "util/text.c", "util/text.h"};

class RememberedExampleTest : public ::testing::Test {
 protected:
  void SetUp() override { script_ = *ReadFile(example_.Path("main.c")); }

  RunResult Make(const std::string& options_word = "/2/W") { return example_.Make(options_word); }

  // Every source older than what was built, so that only the commands can
  // differ.
  void Settle() {
    for (const char* source : kSources) {
      SetModificationTime(example_.Path(source), "2026-01-01 10:00:00");
    }
  }

  // The script's text with one piece in place of another; main.c keeps its
  // time, so its own edit compiles nothing.
  void EditScript(const std::string& from, const std::string& to) {
    const std::string::size_type at = script_.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    script_.replace(at, from.size(), to);
    WriteFile(example_.Path("main.c"), script_);
    Settle();
  }

  // The commands a run printed, in order.
  static std::vector<std::string> Compiles(const RunResult& result) {
    std::vector<std::string> compiles;
    for (const std::string& line : ReadLinesOf(result.output)) {
      if (line.rfind("cc ", 0) == 0) compiles.push_back(line);
    }
    return compiles;
  }

  static std::vector<std::string> ReadLinesOf(const std::string& output) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (std::string::size_type end; (end = output.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      lines.push_back(output.substr(start, end - start));
    }
    return lines;
  }

  ExampleProject example_;
  std::string script_;
};

TEST_F(RememberedExampleTest, AChangedCompilerLineCompilesEveryModuleAndLinks) {
  ASSERT_EQ(Ending(Make()), "exit 0");
  Settle();
  ASSERT_EQ(Compiles(Make()), std::vector<std::string>{}) << "the build is up to date";

  EditScript("cc -c -MMD -O2 -Wall", "cc -c -MMD -O0 -g -Wall");
  const RunResult changed = Make();

  EXPECT_EQ(Ending(changed), "exit 0") << changed.output;
  EXPECT_EQ(Compiles(changed),
            (std::vector<std::string>{"cc -c -MMD -O0 -g -Wall main.c -o main.o",
                                      "cc -c -MMD -O0 -g -Wall greet.c -o greet.o",
                                      "cc -c -MMD -O0 -g -Wall util/text.c -o util/text.o"}));
  const std::string output = changed.output;
  EXPECT_NE(output.find("Reason:  main.o was built by another command.\r\n"), std::string::npos);
  EXPECT_NE(output.find("Reason:  util/text.o was built by another command.\r\n"),
            std::string::npos);
  EXPECT_NE(output.find(LinkBlock({.reason = "a module was compiled."})), std::string::npos);
  Settle();
  EXPECT_EQ(Compiles(Make()), std::vector<std::string>{});
}

TEST_F(RememberedExampleTest, ChangedOptionsOfOneModuleCompileThatModule) {
  ASSERT_EQ(Ending(Make()), "exit 0");
  EditScript("greet.c -o greet.o", "greet.c -o greet.o -DEXTRA=1");

  const RunResult changed = Make();

  EXPECT_EQ(Ending(changed), "exit 0") << changed.output;
  EXPECT_EQ(Compiles(changed),
            std::vector<std::string>{"cc -c -MMD -O2 -Wall greet.c -o greet.o -DEXTRA=1"});
  EXPECT_NE(changed.output.find(" Linking:  "), std::string::npos);
}

// Objects built by a velm without a log, or by hand: they are judged by
// their times alone, and their commands become their records.
TEST_F(RememberedExampleTest, AFirstRunWithoutALogBuildsNothingAndRemembers) {
  ASSERT_EQ(Ending(Make()), "exit 0");
  ASSERT_TRUE(std::filesystem::remove(example_.Path(".velm_log")));
  Settle();

  const RunResult first = Make();

  EXPECT_EQ(Compiles(first), std::vector<std::string>{});
  EXPECT_EQ(first.output.find(" Linking:  "), std::string::npos) << first.output;
  EXPECT_TRUE(EntryExists(example_.Path(".velm_log")));
  EditScript("util/text.c -o util/text.o", "util/text.c -o util/text.o -DTEXT=2");
  EXPECT_EQ(Compiles(Make()),
            std::vector<std::string>{"cc -c -MMD -O2 -Wall util/text.c -o util/text.o -DTEXT=2"});
}

// The times and size of a file as they stand, to be put back after its
// bytes change.
struct Stat {
  explicit Stat(const std::string& path) { EXPECT_EQ(stat(path.c_str(), &status), 0) << path; }
  void PutBackTimes(const std::string& path) const {
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  }
  struct stat status {};
};

// A run ended by SIGKILL while the compiler wrote main.o leaves it cut short,
// its time perhaps as the log keeps it: the next run compiles it again
// rather than linking half an object.
TEST_F(RememberedExampleTest, AnObjectLeftHalfWrittenIsCompiledAgain) {
  ASSERT_EQ(Ending(Make()), "exit 0");
  const std::string object = example_.Path("main.o");
  const Stat built(object);
  ASSERT_EQ(truncate(object.c_str(), built.status.st_size / 2), 0);
  built.PutBackTimes(object);

  const RunResult again = Make();

  EXPECT_EQ(Ending(again), "exit 0") << again.output;
  EXPECT_EQ(Compiles(again), std::vector<std::string>{"cc -c -MMD -O2 -Wall main.c -o main.o"});
  EXPECT_NE(again.output.find("Reason:  main.o was changed since velm built it.\r\n"),
            std::string::npos)
      << again.output;
  EXPECT_EQ(Compiles(Make()), std::vector<std::string>{});
}

// Each depfile was read when its compile ended: the run after the build
// reads none, so what a depfile says once its times are put back is what
// the compile wrote.
TEST_F(RememberedExampleTest, TheRunAfterTheBuildReadsNoDepfile) {
  ASSERT_EQ(Ending(Make()), "exit 0");
  const std::string depfile = example_.Path("util/text.d");
  const Stat written(depfile);
  WriteFile(depfile, "util/text.o: util/text.c gone.h\n");
  written.PutBackTimes(depfile);

  const RunResult noop = Make();

  EXPECT_EQ(Ending(noop), "exit 0") << noop.output;
  EXPECT_EQ(Compiles(noop), std::vector<std::string>{});
  EXPECT_EQ(noop.output.find(" Linking:  "), std::string::npos) << noop.output;
}

// A dry run reads the log and writes none.
TEST_F(RememberedExampleTest, ADryRunShowsTheReasonAndWritesNoLog) {
  ASSERT_EQ(Ending(Make()), "exit 0");
  EditScript("velm-link -O2", "velm-link -O0");
  const std::string log = *ReadFile(example_.Path(".velm_log"));

  const RunResult dry = Make("/2/N");

  EXPECT_EQ(Ending(dry), "exit 0");
  EXPECT_NE(dry.output.find(LinkBlock({.reason = "main.EXE was linked by another command.",
                                       .output = "velm-link @VELM.RSP\r\n"})),
            std::string::npos)
      << dry.output;
  EXPECT_EQ(ReadFile(example_.Path(".velm_log")), log);
}

using RememberedProjectTest = ProjectTest;

// A module taken out of the script: the program is linked again, without
// its object.
TEST_F(RememberedProjectTest, AModuleTakenOutRelinksWithoutIt) {
  WriteStandardProject({.sources = {"MAIN.BAS /Q", "UTIL"}});
  ASSERT_EQ(Ending(Make({"main"})), "exit 0");
  ASSERT_EQ(tools_.Commands(), std::vector<std::string>{}) << "up to date, and adopted";
  WriteProjectFile("MAIN.BAS", ScriptText({.sources = {"MAIN.BAS /Q"}}), At("09:50"));

  const RunResult result = Make({"main", "/W"});

  EXPECT_EQ(WithSecondsMasked(result.output),
            LinkBlock({.reason = "MAIN.EXE was linked by another command."}) + kCompletionReport);
  EXPECT_EQ(tools_.ResponseFileSeen(1), CrLfLines({"MAIN.OBJ", "MAIN.EXE /B", ";"}));
}

struct FailedCompileCase {
  const char* name;
  ToolBehaviour compiler;
  std::string stop;
};

class UnrememberedFailureTest : public ProjectTest,
                                public ::testing::WithParamInterface<FailedCompileCase> {};

// The compiler writes its object before it fails: that partial object goes.
// Put back as it was before, the times say up to date: only the log tells
// that the new command never succeeded.
TEST_P(UnrememberedFailureTest, LeavesTheOldRecord) {
  WriteStandardProject();
  ASSERT_EQ(Ending(Make({"main"})), "exit 0");
  WriteProjectFile("MAIN.BAS", ScriptText({.compiler_line = "CompilerName /Z"}), At("09:50"));
  tools_.InstallCompiler("CompilerName", GetParam().compiler);

  const RunResult failed = Make({"main"});
  ASSERT_EQ(Ending(failed), "exit 1");
  EXPECT_NE(failed.output.find(FatalStopLine(GetParam().stop)), std::string::npos) << failed.output;
  EXPECT_FALSE(EntryExists(InProject("MAIN.OBJ"))) << "the failed compile's object was left";
  WriteProjectFile("MAIN.OBJ", "", At("09:58"));

  // What the failed compile left is not the object the record keeps.
  tools_.InstallCompiler("CompilerName", {});
  const RunResult again = Make({"main", "/W"});
  EXPECT_NE(again.output.find("Reason:  MAIN.OBJ was changed since velm built it.\r\n"),
            std::string::npos)
      << again.output;
  EXPECT_EQ(Ending(again), "exit 0");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnrememberedFailureTest,
    ::testing::Values(FailedCompileCase{"Failed", {.exit_status = 2}, "Compile error in MAIN.BAS"},
                      FailedCompileCase{"CtrlC", {.interrupts_itself = true}, "CTRL-C pressed"}),
    test_support::CaseName());

struct DamagedLogCase {
  const char* name;
  void (*plant)(const std::string& log_path);
  // Why the log cannot be put back, told before the report; none when it
  // can.
  std::string unwritable;
};

class DamagedLogTest : public ProjectTest, public ::testing::WithParamInterface<DamagedLogCase> {};

// Whatever the log holds, it is never taken for a record of the commands it
// does not hold: the run judges by the times, as without a log.
TEST_P(DamagedLogTest, CountsAsAbsent) {
  WriteStandardProject();
  GetParam().plant(InProject(".velm_log"));

  const RunResult result = Make({"main"});

  EXPECT_EQ(Ending(result), "exit 0");
  EXPECT_EQ(tools_.Commands(), std::vector<std::string>{});
  EXPECT_EQ(WithSecondsMasked(result.output),
            (GetParam().unwritable.empty()
                 ? ""
                 : "Error:  Cannot write .velm_log: " + GetParam().unwritable + "\r\n") +
                kCompletionReport);
}

void WriteLog(const std::string& path, const std::string& bytes) { WriteFile(path, bytes); }

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedLogTest,
    ::testing::Values(
        DamagedLogCase{"Truncated",
                       [](const std::string& path) {
                         WriteLog(path, "# velm command log 1\ncompile 8 40\nMAIN.OBJ\nComp");
                       },
                       ""},
        DamagedLogCase{
            "AnotherVersion",
            [](const std::string& path) { WriteLog(path, "# velm command log 9\nend\n"); }, ""},
        DamagedLogCase{
            "Garbage",
            [](const std::string& path) { WriteLog(path, std::string("\0\xff\r\n\t", 5)); }, ""},
        DamagedLogCase{"Directory", [](const std::string& path) { MakeDirectory(path); },
                       "it is not a regular file"},
        DamagedLogCase{
            "DanglingLink",
            [](const std::string& path) { ASSERT_EQ(symlink("nowhere", path.c_str()), 0); },
            "it is a symbolic link"}),
    test_support::CaseName());

}  // namespace
}  // namespace velm::e2e

#endif  // VELM_LINK_BINARY
