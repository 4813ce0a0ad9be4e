// Ctrl-C typed at the terminal while a shell runs velm in a loop: velm
// ends the run as ever ("CTRL-C pressed", the terminal's modes, no
// VELM.RSP), then ends by SIGINT, so that the shell stops the loop as it
// would for the compiler, and the shell's $? is 130.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "make_scripts.h"
#include "pty_session.h"
#include "scratch_dir.h"

namespace velm::terminal_tests {
namespace {

// The make script of main.c: one module, compiled by ./slowcc.sh.
constexpr char kMainSource[] =
    "/* BEGIN MAKE\n"
    "   '  ./slowcc.sh\n"
    "   '  ./fakelink.sh\n"
    "   '  begin c\n"
    "   '    main.c -o main.o\n"
    "   'end make\n"
    "*/\n";

// Says in which folder it runs, leaves its process id for the test, and
// becomes a sleep that only a signal ends.
constexpr char kSlowCompiler[] =
    "#!/bin/sh\n"
    "echo \"RUNNING in ${PWD##*/}\"\n"
    "echo $$ > compiler.pid\n"
    "exec sleep 30\n";

// The folders a, b and c, each a project of its own.
struct Projects {
  Projects() {
    for (const char* folder : {"a", "b", "c"}) {
      const std::string path = dir.path() + "/" + folder;
      std::filesystem::create_directory(path);
      dir.Write(std::string(folder) + "/main.c", kMainSource);
      dir.WriteExecutable(std::string(folder) + "/slowcc.sh", kSlowCompiler);
      dir.WriteExecutable(std::string(folder) + "/fakelink.sh", kFakeLinker);
    }
  }

  // Whether the compile in the folder has become the sleep.
  bool Sleeping(const std::string& folder) const {
    std::string pid = dir.Read(folder + "/compiler.pid");
    if (pid.empty()) return false;
    pid.pop_back();
    std::ifstream comm("/proc/" + pid + "/comm");
    std::string name;
    return std::getline(comm, name) && name == "sleep";
  }

  ScratchDir dir;
};

RunOptions ShellRun(const Projects& projects, std::vector<std::string> shell) {
  RunOptions options;
  options.program = shell.front();
  options.arguments.assign(shell.begin() + 1, shell.end());
  options.directory = projects.dir.path();
  const std::string tools = std::filesystem::path(VELM_BINARY).parent_path().string();
  options.environment = {{"PATH", tools + ":/usr/bin:/bin"}, {"PS1", "$ "}, {"HOME", "/"}};
  return options;
}

constexpr char kLoop[] = "for d in a b c; do (cd $d && velm main.c /2); done";

struct LoopCase {
  const char* name;
  std::string options;  // velm's options word
};

class ShellLoopTest : public ::testing::TestWithParam<LoopCase> {};

// A script's shell shares velm's process group and has no job control of
// its own: it stops once velm has ended by the Ctrl-C it was meant to see.
TEST_P(ShellLoopTest, CtrlCEndsTheLoopOfAScript) {
  Projects projects;
  std::string loop = kLoop;
  loop.replace(loop.find("/2"), 2, GetParam().options);
  RunResult run =
      RunInTerminal(ShellRun(projects, {"/bin/sh", "-c", loop + "; echo the loop went on"}),
                    [&](TerminalControl& terminal) {
                      // Under /J the compiler's output shows only once it has ended.
                      ASSERT_TRUE(terminal.WaitUntil([&] { return projects.Sleeping("a"); }));
                      terminal.Type("\x03");
                    });
  ASSERT_FALSE(run.timed_out);

  EXPECT_NE(run.output.find("CTRL-C pressed.  Make terminated."), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("RUNNING in b"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("the loop went on"), std::string::npos) << run.output;
  EXPECT_EQ(run.signal, SIGINT);
  EXPECT_TRUE(run.modes_kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellLoopTest,
                         ::testing::Values(LoopCase{"OneCompileAfterAnother", "/2"},
                                           LoopCase{"CompilesBesideEachOther", "/2/J2"}),
                         test_support::CaseName());

// An interactive shell runs each command in a process group of its own;
// it breaks the loop when the command ends by SIGINT, and $? is then 130.
TEST(ShellLoopTest, CtrlCEndsTheLoopOfAnInteractiveShell) {
  Projects projects;
  RunResult run =
      RunInTerminal(ShellRun(projects, {"/bin/bash", "--norc", "--noprofile", "-i"}),
                    [&](TerminalControl& terminal) {
                      terminal.Type(std::string(kLoop) + "\n");
                      ASSERT_TRUE(terminal.WaitForOutput("RUNNING in a"));
                      ASSERT_TRUE(terminal.WaitUntil([&] { return projects.Sleeping("a"); }));
                      terminal.Type("\x03");
                      ASSERT_TRUE(terminal.WaitForOutput("Make terminated."));
                      terminal.Type("echo \"status $?\"; exit\n");
                    });
  ASSERT_FALSE(run.timed_out);

  EXPECT_EQ(run.output.find("RUNNING in b"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("status 130"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(projects.dir.path() + "/a/VELM.RSP"));
}

}  // namespace
}  // namespace velm::terminal_tests
