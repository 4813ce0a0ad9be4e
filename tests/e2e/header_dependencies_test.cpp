// Header dependencies with the machine's real C compiler: cc -MMD writes a
// depfile beside each object, and velm reads them on the next run. Which
// modules a depfile gets compiled, and why, is the table of
// depfile_decisions_test.cpp; here the depfiles are the compiler's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/real_tools.h"

#ifdef VELM_LINK_BINARY

namespace velm::e2e {
namespace {

// main.c and a.c include shared.h; b.c alone includes b.h.
const std::string kMain =
    "/* BEGIN MAKE\n"
    "   '  cc -c -MMD -O0\n"
    "   '  velm-link\n"
    "   '  begin c\n"
    "   '    main.c -o main.o\n"
    "   '    a.c -o a.o\n"
    "   '    b.c -o b.o\n"
    "   '  begin o\n"
    "   'end make\n"
    "*/\n"
    "#include <stdio.h>\n"
    "#include \"shared.h\"\n"
    "int main(void) {\n"
    "  printf(\"%d %d\\n\", a(), b());\n"
    "  return 0;\n"
    "}\n";
// The numbers show in what the program prints: a() gives 40 + 2 and b() gives 7, so this first
// build prints "42 7".
const std::string kShared = "#define SHARED 40\nint a(void);\nint b(void);\n";
const std::string kA = "#include \"shared.h\"\nint a(void) { return SHARED + 2; }\n";
const std::string kBHeader = "#define B_VALUE 7\n";
const std::string kB = "#include \"b.h\"\nint b(void) { return B_VALUE; }\n";

// Each command is the script's cc line followed by the module's own line, so these texts must
// change together with kMain.
const std::string kCompileMain = "cc -c -MMD -O0 main.c -o main.o";
const std::string kCompileA = "cc -c -MMD -O0 a.c -o a.o";
const std::string kCompileB = "cc -c -MMD -O0 b.c -o b.o";

// Each test starts from a finished build whose depfiles the compiler wrote, with every source
// older than its object.
class HeaderDependencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before SettleTimes, which gives its time as local text.
    UseUtcLocalTime();
    WriteFile(dir_.Path("main.c"), kMain);
    WriteFile(dir_.Path("shared.h"), kShared);
    WriteFile(dir_.Path("a.c"), kA);
    WriteFile(dir_.Path("b.h"), kBHeader);
    WriteFile(dir_.Path("b.c"), kB);
    const RunResult first = Make("/2");
    // A fatal failure in SetUp keeps the test body from running, so no test judges a second run
    // after a broken first one.
    ASSERT_EQ(Ending(first), "exit 0") << first.output;
    ASSERT_EQ(WithSecondsMasked(first.output),
              CompileBlock({.command = kCompileMain}) + CompileBlock({.command = kCompileA}) +
                  CompileBlock({.command = kCompileB}) + LinkBlock() + kCompletionReport);
    // With all sources set back, a file that a test touches afterwards is the only one newer than
    // the objects.
    SettleTimes();
  }

  // Sources and headers well before the build; what was built keeps the
  // times its tools gave it.
  void SettleTimes() {
    for (const char* name : {"main.c", "a.c", "b.c", "shared.h", "b.h"}) {
      if (EntryExists(dir_.Path(name))) SetModificationTime(dir_.Path(name), "2026-01-01 10:00:00");
    }
  }

  RunResult Make(const std::string& options) {
    return RunWithRealTools(dir_.path(), {"main.c", options});
  }

  std::string ProgramOutput() {
    RunOptions run;
    run.working_directory = dir_.path();
    const RunResult result = RunProgram(dir_.Path("main.EXE"), run);
    // An ASSERT cannot be used in a method that returns a value, so a bad ending is reported here
    // and the output is still handed back.
    EXPECT_EQ(Ending(result), "exit 0");
    return result.output;
  }

  TempDir dir_;
};

TEST_F(HeaderDependencyTest, SharedHeaderCompilesExactlyTheModulesThatIncludeIt) {
  // The content changes as well as the time, so the program's output can prove that a.c was
  // compiled with the new header.
  WriteFile(dir_.Path("shared.h"), "#define SHARED 50\nint a(void);\nint b(void);\n");
  TouchNow(dir_.Path("shared.h"));

  const RunResult run = Make("/2/W");

  EXPECT_EQ(Ending(run), "exit 0");
  // The whole output is compared, so a needless compile of b.c would fail the test just as a
  // missing one would.
  EXPECT_EQ(WithSecondsMasked(run.output),
            CompileBlock({.command = kCompileMain, .reason = "shared.h is newer than main.o."}) +
                CompileBlock({.command = kCompileA, .reason = "shared.h is newer than a.o."}) +
                LinkBlock({.reason = "a module was compiled."}) + kCompletionReport);
  // 50 + 2 is 52; an old a.o would still give 42.
  EXPECT_EQ(ProgramOutput(), "52 7\n");
}

TEST_F(HeaderDependencyTest, DeletedHeaderCompilesItsModuleEveryRun) {
  // The depfile from the first build still names b.h, which is how velm knows of a header that is
  // gone.
  ASSERT_TRUE(std::filesystem::remove(dir_.Path("b.h")));

  // The compiler's complaint stops the run, and the next run tries again.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    // The failed compile must not make b.o pass for up to date, so the second attempt expects the
    // same reason and the same stop.
    const RunResult run = Make("/2/W");
    EXPECT_EQ(Ending(run), "exit 1") << "attempt " << attempt;
    const std::string head =
        CompileBlockStart({.command = kCompileB, .reason = "b.h does not exist."});
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // output begins with the block.
    EXPECT_EQ(run.output.rfind(head, 0), 0u) << run.output;
    // First and last place differ only if the name occurs at least twice: once in velm's reason
    // and once more in the compiler's message.
    EXPECT_NE(run.output.find("b.h"), run.output.rfind("b.h")) << "the compiler names it too";
    const std::string stop = "\r\n" + FatalStopLine("Compile error in b.c");
    // Guards the subtraction below: with a shorter output the unsigned result would wrap and
    // substr would throw.
    ASSERT_GE(run.output.size(), stop.size());
    EXPECT_EQ(run.output.substr(run.output.size() - stop.size()), stop) << run.output;
  }
}

TEST_F(HeaderDependencyTest, DryRunShowsTheCompilesAndTheLinkAndTouchesNothing) {
  TouchNow(dir_.Path("b.h"));
  // Taken after the touch, so the new time of b.h does not count as a change made by the run.
  const Snapshot before = TakeSnapshot(dir_.path());

  const RunResult run = Make("/2/N");

  EXPECT_EQ(Ending(run), "exit 0");
  EXPECT_EQ(WithSecondsMasked(run.output),
            CompileBlock({.command = kCompileB, .reason = "b.h is newer than b.o."}) +
                LinkBlock({.reason = "a module was compiled.",
                           .output = CrLfLines({"velm-link @VELM.RSP", "main.o+", "a.o+", "b.o",
                                                "main.EXE ", ";"})}) +
                kDryRunReport);
  // Comparing with an empty list makes a failure print the paths that differ.
  EXPECT_EQ(SnapshotDifferences(before, TakeSnapshot(dir_.path())), std::vector<std::string>{});
}

}  // namespace
}  // namespace velm::e2e

#endif  // VELM_LINK_BINARY
