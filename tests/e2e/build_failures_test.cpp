// A compiler or linker that fails, is interrupted or cannot be started, a
// response file that cannot be written, and a signal while the linker runs.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "e2e/project_fixture_support.h"

namespace velm::e2e {
namespace {

// MAIN.BAS stands first, so its compile is the first command when both modules are due. Its /Q
// comes back in kCompileMain just before the semicolon.
const ProjectScript kTwoModules = {.sources = {"MAIN.BAS /Q", "UTIL"}};
const std::string kCompileMain = "CompilerName /A MAIN.BAS, MAIN.OBJ /Q;";
const std::string kLink = "LinkerName @VELM.RSP";
// Must name nothing on the machine. The missing-interpreter cases also expect this path word for
// word in the error line.
const std::string kMissingInterpreter = "/nonexistent/velm-e2e-shell";

// Tells the test body where COMSPEC comes from. The first two are paths only the fixture's tools_
// can give, so the static case table cannot hold them; kNamed takes the text of the case as it
// stands.
enum class Interpreter { kLogging, kInterrupted, kNamed };

// The cases fill this by position. compiler and linker have the same type, so swapping them would
// still compile and test the wrong tool.
struct FailureCase {
  const char* name;
  ToolBehaviour compiler;
  ToolBehaviour linker;
  bool modules_out_of_date;  // else only the link is due
  Interpreter interpreter;
  std::string comspec;  // for kNamed
  std::string expected_output;
  // What the tools logged, in order. It is empty where the interpreter could not be started, as no
  // command got that far.
  std::vector<std::string> expected_commands;
};

class BuildFailureTest : public ProjectTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BuildFailureTest, EndsTheRunAtOnceWithStatusOne) {
  const FailureCase& c = GetParam();
  tools_.InstallCompiler("CompilerName", c.compiler);
  tools_.InstallLinker("LinkerName", c.linker, "MAIN.EXE");
  WriteStandardProject(kTwoModules);
  // The 10:05 stamp makes both compiles due. With only MAIN due, a case could not show that a
  // failure there keeps UTIL from being compiled.
  if (c.modules_out_of_date) {
    SetTime("MAIN.BAS", At("10:05"));
    SetTime("UTIL.BAS", At("10:05"));
  } else {
    // Without the program the link is due while both modules stay current, so the linker is the
    // first tool to run. The assertion stops the test if the project did not have the file to
    // begin with.
    ASSERT_EQ(std::remove(InProject("MAIN.EXE").c_str()), 0);
  }

  std::string comspec = c.comspec;
  if (c.interpreter == Interpreter::kLogging) comspec = tools_.Interpreter();
  if (c.interpreter == Interpreter::kInterrupted) comspec = tools_.InterruptedInterpreter();

  const RunResult result = Make({"main"}, {.comspec = comspec});

  // Compared without masking the seconds, because a run that fails ends before the completion
  // report, where the seconds appear.
  EXPECT_EQ(result.output, c.expected_output);
  EXPECT_EQ(Ending(result), "exit 1");
  // Comparing the whole list also shows that no command followed the one that failed.
  EXPECT_EQ(tools_.Commands(), c.expected_commands);
}

// Status 130 is 128 + 2, the way a shell reports a child ended by SIGINT, which is signal 2. A
// tool that merely exits 130 is therefore expected to read as CTRL-C too, while a compiler's
// status 2 is an ordinary compile error.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildFailureTest,
    ::testing::Values(
        // The first failure ends the run: UTIL is not compiled, nothing linked.
        FailureCase{
            "CompilerExitsTwo",
            {.exit_status = 2},
            {},
            true,
            Interpreter::kLogging,
            "",
            CompileBlock({.command = kCompileMain}) + FatalStopLine("Compile error in MAIN.BAS"),
            {kCompileMain}},
        // The shell between reports a tool that SIGINT ended as status 130.
        FailureCase{"CompilerInterrupted",
                    {.interrupts_itself = true},
                    {},
                    true,
                    Interpreter::kLogging,
                    "",
                    CompileBlock({.command = kCompileMain}) + FatalStopLine("CTRL-C pressed"),
                    {kCompileMain}},
        // Here the process velm waits for ends by SIGINT itself.
        FailureCase{"InterpreterInterruptedAtCompile",
                    {},
                    {},
                    true,
                    Interpreter::kInterrupted,
                    "",
                    CompileBlock({.command = kCompileMain}) + FatalStopLine("CTRL-C pressed"),
                    {kCompileMain}},
        FailureCase{"CompilerExits130",
                    {.exit_status = 130},
                    {},
                    true,
                    Interpreter::kLogging,
                    "",
                    CompileBlock({.command = kCompileMain}) + FatalStopLine("CTRL-C pressed"),
                    {kCompileMain}},
        FailureCase{"InterpreterMissingAtCompile",
                    {},
                    {},
                    true,
                    Interpreter::kNamed,
                    kMissingInterpreter,
                    CompileBlock({.command = kCompileMain,
                                  .output = "Error:  Cannot run " + kMissingInterpreter + "\r\n"}) +
                        FatalStopLine("Compile error in MAIN.BAS"),
                    {}},
        FailureCase{"LinkerExitsOne",
                    {},
                    {.exit_status = 1},
                    false,
                    Interpreter::kLogging,
                    "",
                    LinkBlock() + FatalStopLine("Link error"),
                    {kLink}},
        FailureCase{"LinkerInterrupted",
                    {},
                    {.interrupts_itself = true},
                    false,
                    Interpreter::kLogging,
                    "",
                    LinkBlock() + FatalStopLine("CTRL-C pressed"),
                    {kLink}},
        FailureCase{"InterpreterInterruptedAtLink",
                    {},
                    {},
                    false,
                    Interpreter::kInterrupted,
                    "",
                    LinkBlock() + FatalStopLine("CTRL-C pressed"),
                    {kLink}},
        FailureCase{"InterpreterMissingAtLink",
                    {},
                    {},
                    false,
                    Interpreter::kNamed,
                    kMissingInterpreter,
                    LinkBlock() + "Error:  Cannot run " + kMissingInterpreter + "\r\n" +
                        FatalStopLine("Link error"),
                    {}},
        // COMSPEC is a complete file name: a bare name is not looked for on PATH.
        FailureCase{"InterpreterNotSearchedOnPath",
                    {},
                    {},
                    false,
                    Interpreter::kNamed,
                    "sh",
                    LinkBlock() + "Error:  Cannot run sh\r\n" + FatalStopLine("Link error"),
                    {}}),
    test_support::CaseName());

using LinkerSignalTest = ProjectTest;

// The linker itself sends the signal, so it arrives while velm is waiting for the link and needs
// no timing. Make is called without response_file_stays, which the unwritable cases below set
// because their VELM.RSP is to remain.
TEST_F(LinkerSignalTest, SigtermToVelmWhileTheLinkerRunsDeletesTheResponseFile) {
  tools_.InstallLinker("LinkerName", {.signals_velm = "TERM"}, "MAIN.EXE");
  WriteStandardProject(kTwoModules);
  ASSERT_EQ(std::remove(InProject("MAIN.EXE").c_str()), 0);

  const RunResult result = Make({"main"});

  // velm ends as the signal ends a process, once the file is gone.
  EXPECT_EQ(Ending(result), "signal " + std::to_string(SIGTERM));
  // The link block alone: neither a fatal stop line nor a completion report follows when a signal
  // ends the run.
  EXPECT_EQ(result.output, LinkBlock());
  // The text as the linker saw it, so the file was complete before the signal came. The plus
  // carries the object list on to the next line, and the last object has none.
  EXPECT_EQ(tools_.ResponseFileSeen(1), CrLfLines({"MAIN.OBJ+", "UTIL.OBJ", "MAIN.EXE /B", ";"}));
}

struct UnwritableCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything and get the path
  // as their argument. An ASSERT that fails inside one leaves only the lambda, and the test body
  // goes on.
  void (*make_response_entry)(const std::string& path);
  bool link_due;
  // The part of the message after "Cannot write VELM.RSP: ".
  const char* reason;
};

class UnwritableResponseFileTest : public ProjectTest,
                                   public ::testing::WithParamInterface<UnwritableCase> {};

// Covers runs with and without a link due, since the response file is checked in both.
TEST_P(UnwritableResponseFileTest, LeavesTheEntryAloneAndStops) {
  WriteStandardProject(kTwoModules);
  if (GetParam().link_due) {
    ASSERT_EQ(std::remove(InProject("MAIN.EXE").c_str()), 0);
  }
  // Written for every case, though only SymlinkToAFile leads to it. Had velm written through the
  // link, this text would be gone.
  WriteProjectFile("target.txt", "precious\r\n", At("08:00"));
  GetParam().make_response_entry(InProject("VELM.RSP"));

  // The snapshot proves the entry, and whatever it points to, unchanged.
  const RunResult result = Make({"main"}, {.response_file_stays = true});

  // There is no link block in front, so the run stops before it shows the link command.
  EXPECT_EQ(result.output,
            FatalStopLine(std::string("Cannot write VELM.RSP: ") + GetParam().reason));
  EXPECT_EQ(Ending(result), "exit 1");
  EXPECT_EQ(tools_.Commands(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableResponseFileTest,
    ::testing::Values(UnwritableCase{"SymlinkToAFile",
                                     [](const std::string& path) {
                                       // A relative target is resolved from the folder of the
                                       // link, which makes it the target.txt in the project.
                                       ASSERT_EQ(symlink("target.txt", path.c_str()), 0);
                                     },
                                     true, "it is a symbolic link"},
                      // Also when no link is needed: the stage writes the file every time.
                      UnwritableCase{"DanglingSymlink",
                                     [](const std::string& path) {
                                       // Nothing has this name, so a write through the link would
                                       // create the file and show up as a new entry.
                                       ASSERT_EQ(symlink("nowhere.txt", path.c_str()), 0);
                                     },
                                     false, "it is a symbolic link"},
                      UnwritableCase{"Directory",
                                     [](const std::string& path) { MakeDirectory(path); }, true,
                                     "it is not a regular file"}),
    test_support::CaseName());

}  // namespace
}  // namespace velm::e2e
