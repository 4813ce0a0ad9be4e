// /T with the real C compiler: the trace of a 32-module build under /J4
// loads with Python's json module and holds what a trace viewer needs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/real_tools.h"

namespace velm::e2e {
namespace {

constexpr int kModules = 32;

std::string ModuleName(int i) { return (i < 10 ? "m0" : "m") + std::to_string(i); }

// main.c and the modules m01.c to m31.c; main calls each module's function.
void WriteProject(const TempDir& dir) {
  std::string main = "/* BEGIN MAKE\n   '  cc -c -O2 -Wall\n   '  velm-link -O2\n   '  begin c\n";
  main += "   '    main.c -o main.o\n";
  for (int i = 1; i < kModules; ++i) {
    main += "   '    " + ModuleName(i) + ".c -o " + ModuleName(i) + ".o\n";
  }
  main += "   '  begin o\n   'end make\n*/\n";
  std::string calls;
  for (int i = 1; i < kModules; ++i) {
    main += "int f" + ModuleName(i) + "(void);\n";
    calls += " + f" + ModuleName(i) + "()";
    WriteFile(dir.Path(ModuleName(i) + ".c"),
              "int f" + ModuleName(i) + "(void) { return " + std::to_string(i) + "; }\n");
  }
  main += "int main(void) { return (0" + calls + ") == 496 ? 0 : 1; }\n";
  WriteFile(dir.Path("main.c"), main);
}

TEST(TraceTest, A32ModuleBuildUnderJ4GivesATraceAViewerReads) {
  UseUtcLocalTime();
  TempDir dir;
  WriteProject(dir);

  const RunResult build = RunWithRealTools(dir.path(), {"main.c", "/2/J4/T"});
  ASSERT_EQ(Ending(build), "exit 0") << build.output;
  ASSERT_TRUE(EntryExists(dir.Path("velm_trace.json")));

  RunOptions check;
  check.arguments = {VELM_SOURCE_DIR "/tests/e2e/trace_check.py", dir.Path("velm_trace.json"),
                     std::to_string(kModules), "4"};
  check.environment = {"PATH=/usr/bin:/bin"};
  const RunResult checked = RunProgram("/usr/bin/python3", check);
  EXPECT_EQ(Ending(checked), "exit 0") << checked.output;
  EXPECT_EQ(checked.output, "");

  RunOptions program;
  program.working_directory = dir.path();
  EXPECT_EQ(Ending(RunProgram(dir.Path("main.EXE"), program)), "exit 0");
}

}  // namespace
}  // namespace velm::e2e
