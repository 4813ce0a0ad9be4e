// velm.exe under Wine on a small project with .cmd tools: the compile
// blocks and the response file byte for byte, the runs that stop, the exit
// statuses, and nothing left behind.

#include <unistd.h>

#include <cstdio>

#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "common/usage_text.h"
#include "wine/wine_project.h"

namespace velm::wine_tests {
namespace {

using e2e::Ending;
using e2e::ReadFile;
using e2e::WithSecondsMasked;

const std::string kCompileMain = "CC.CMD /A MAIN.BAS, MAIN.OBJ /Q;";
const std::string kCompileUtil = "CC.CMD /A UTIL.BAS, UTIL.OBJ ;";

// With /J2 both compiles run at once through pipes; the output is the
// sequential run's, byte for byte.
class WineMakeTest : public WineProjectTest,
                     public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(WineMakeTest, CompilesTheModulesAndLinksWithTheResponseFile) {
  WriteProject();

  const RunResult result = Make(GetParam());

  EXPECT_EQ(WithSecondsMasked(result.output),
            CompileBlock({.command = kCompileMain, .output = "compiled MAIN.OBJ\r\n"}) +
                CompileBlock({.command = kCompileUtil, .output = "compiled UTIL.OBJ\r\n"}) +
                LinkBlock() + "linked\r\n" + kCompletionReport);
  EXPECT_EQ(Ending(result), "exit 0");
  EXPECT_EQ(ReadFile(InProject("cc.log")),
            "/A MAIN.BAS, MAIN.OBJ /Q;\r\n/A UTIL.BAS, UTIL.OBJ ;\r\n");
  EXPECT_EQ(ReadFile(InProject("link.log")), "@VELM.RSP\r\n");
  EXPECT_EQ(ReadFile(InProject("seen.rsp")), "MAIN.OBJ+\r\nUTIL.OBJ\r\nMAIN.EXE /B\r\n;\r\n");
  EXPECT_EQ(ReadFile(InProject("MAIN.OBJ")), "object\r\n");
}

INSTANTIATE_TEST_SUITE_P(Runs, WineMakeTest,
                         ::testing::Values(std::vector<std::string>{"main"},
                                           std::vector<std::string>{"main", "/J2"}),
                         [](const auto& info) {
                           return std::string(info.param.size() == 1 ? "OneAtATime" : "TwoAtOnce");
                         });

TEST_F(WineProjectTest, UpToDateProjectOnlyReportsCompletion) {
  WriteProject();
  e2e::SetModificationTime(InProject("MAIN.BAS"), "2024-05-10 09:00:00");
  e2e::SetModificationTime(InProject("UTIL.BAS"), "2024-05-10 09:00:00");

  const RunResult result = Make({"MAIN.BAS"});

  EXPECT_EQ(WithSecondsMasked(result.output), kCompletionReport);
  EXPECT_EQ(Ending(result), "exit 0");
  EXPECT_FALSE(e2e::EntryExists(InProject("cc.log")));
  EXPECT_FALSE(e2e::EntryExists(InProject("link.log")));
}

struct StopCase {
  const char* name;
  std::vector<std::string> arguments;
  FakeTool compiler;
  FakeTool linker;
  std::vector<std::string> windows_variables;
  std::string output;
  bool linked;
};

// Cases print as their label when a test fails.
using test_support::PrintTo;

class WineStopTest : public WineProjectTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(WineStopTest, EndsTheRunWithStatusOne) {
  const StopCase& c = GetParam();
  WriteProject();
  InstallCompiler(c.compiler);
  InstallLinker(c.linker);

  const RunResult result = Make(c.arguments, c.windows_variables);

  EXPECT_EQ(result.output, c.output);
  EXPECT_EQ(Ending(result), "exit 1");
  EXPECT_EQ(e2e::EntryExists(InProject("link.log")), c.linked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WineStopTest,
    ::testing::Values(
        // UTIL is not compiled and nothing is linked.
        StopCase{"FailedCompile",
                 {"main"},
                 {.exit_status = 2},
                 {},
                 {},
                 CompileBlock({.command = kCompileMain, .output = "compiled MAIN.OBJ\r\n"}) +
                     FatalStopLine("Compile error in MAIN.BAS"),
                 false},
        // Both compiles have started when the first fails; both blocks are
        // shown, the first failure in script order last, right above the
        // stop it gives.
        StopCase{"FailedCompilesTwoAtOnce",
                 {"main", "/J2"},
                 {.exit_status = 2},
                 {},
                 {},
                 CompileBlock({.command = kCompileUtil, .output = "compiled UTIL.OBJ\r\n"}) +
                     CompileBlock({.command = kCompileMain, .output = "compiled MAIN.OBJ\r\n"}) +
                     FatalStopLine("Compile error in MAIN.BAS"),
                 false},
        StopCase{"FailedLink",
                 {"main"},
                 {},
                 {.exit_status = 1},
                 {},
                 CompileBlock({.command = kCompileMain, .output = "compiled MAIN.OBJ\r\n"}) +
                     CompileBlock({.command = kCompileUtil, .output = "compiled UTIL.OBJ\r\n"}) +
                     LinkBlock() + "linked\r\n" + FatalStopLine("Link error"),
                 true},
        // How a process that Ctrl-C ended reports itself.
        StopCase{"LinkerEndedByCtrlC",
                 {"main"},
                 {},
                 {.exit_status = -1073741510},
                 {},
                 CompileBlock({.command = kCompileMain, .output = "compiled MAIN.OBJ\r\n"}) +
                     CompileBlock({.command = kCompileUtil, .output = "compiled UTIL.OBJ\r\n"}) +
                     LinkBlock() + "linked\r\n" + FatalStopLine("CTRL-C pressed"),
                 true},
        StopCase{"InterpreterCannotStart",
                 {"main"},
                 {},
                 {},
                 {"COMSPEC=C:\\nonexistent\\velm-shell.exe"},
                 " Compiling:  Press ESC to abort.\r\n\r\n" + kCompileMain + "\r\n" +
                     "Error:  Cannot run C:\\nonexistent\\velm-shell.exe\r\n\r\n" +
                     FatalStopLine("Compile error in MAIN.BAS"),
                 false}),
    test_support::CaseName());

// A symbolic link planted as VELM.RSP is never written through: Wine shows
// a link to a file as that file, and velm still tells it apart.
struct LinkCase {
  const char* name;
  const char* target;  // relative to the project
  bool make_target;
};

class WineResponseLinkTest : public WineProjectTest,
                             public ::testing::WithParamInterface<LinkCase> {};

TEST_P(WineResponseLinkTest, StopsAndLeavesLinkAndTargetAlone) {
  const LinkCase& c = GetParam();
  WriteProject();
  e2e::SetModificationTime(InProject("MAIN.BAS"), "2024-05-10 09:00:00");
  e2e::SetModificationTime(InProject("UTIL.BAS"), "2024-05-10 09:00:00");
  ASSERT_EQ(std::remove(InProject("MAIN.EXE").c_str()), 0);  // a link is due
  e2e::MakeDirectory(InProject("keep"));
  if (c.make_target) e2e::WriteFile(InProject(c.target), "precious");
  ASSERT_EQ(symlink(c.target, InProject("VELM.RSP").c_str()), 0);

  const RunResult result = Make({"main"}, {}, true);

  EXPECT_EQ(result.output, FatalStopLine("Cannot write VELM.RSP: it is a symbolic link"));
  EXPECT_EQ(Ending(result), "exit 1");
  EXPECT_FALSE(e2e::EntryExists(InProject("link.log")));
  if (c.make_target) {
    EXPECT_EQ(ReadFile(InProject(c.target)), "precious");
  } else {
    EXPECT_FALSE(e2e::EntryExists(InProject(c.target))) << "created through the link";
  }
}

INSTANTIATE_TEST_SUITE_P(Links, WineResponseLinkTest,
                         ::testing::Values(LinkCase{"ToAFile", "keep/precious.txt", true},
                                           LinkCase{"ToAFileOfTheSameName", "keep/VELM.RSP", true},
                                           LinkCase{"Dangling", "keep/nowhere.txt", false}),
                         test_support::CaseName());

// Standard output is binary: the usage screen is its 18 rows with CR LF
// line ends, as written, and the bell.
TEST_F(WineProjectTest, UsageScreenOnAPipeIsPlainText) {
  const RunResult result = Make({});

  EXPECT_EQ(result.output,
            e2e::CrLfLines({test_texts::kUsageRows.begin(), test_texts::kUsageRows.end()}) + "\a");
  EXPECT_EQ(Ending(result), "exit 0");
}

// The words that print instead of a make write their text as it is: the
// lines end with LF alone, as on every other system; the help names the
// manuals the ZIP holds.
TEST_F(WineProjectTest, VersionAndHelpEndLinesAsWritten) {
  const RunResult version = Make({"--version"});
  EXPECT_EQ(version.output, "velm 1.24\n");
  EXPECT_EQ(Ending(version), "exit 0");

  const RunResult help = Make({"--help"});
  EXPECT_EQ(help.output.rfind("velm: make a program from the make script", 0), 0u) << help.output;
  EXPECT_EQ(help.output.find('\r'), std::string::npos);
  EXPECT_EQ(Ending(help), "exit 0");
  // The ZIP holds the manuals as text files, and Windows has no man.
  EXPECT_NE(help.output.find("velm.txt and velm-link.txt"), std::string::npos) << help.output;
  EXPECT_EQ(help.output.find("man "), std::string::npos) << help.output;
}

TEST_F(WineProjectTest, MissingScriptIsReported) {
  const RunResult result = Make({"prog"});

  EXPECT_EQ(result.output, "Error:  Cannot find PROG.BAS\r\n");
  EXPECT_EQ(Ending(result), "exit 1");
}

}  // namespace
}  // namespace velm::wine_tests
