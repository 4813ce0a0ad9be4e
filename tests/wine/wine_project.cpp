/*
 * Builds a throwaway make project on disk and runs velm.exe on it under Wine. The constructor
 * installs tools that succeed, WriteProject adds sources and stale outputs, and Make runs the
 * program between two snapshots of the folder. The checks in Make use EXPECT, so a failed one
 * still hands the result back to the test.
 */
#include "wine/wine_project.h"

#include <cstdlib>

namespace velm::wine_tests {

namespace {

constexpr char kDay[] = "2024-05-10 ";

// The files the fake tools write, which are theirs to change.
const char* const kToolOutputs[] = {"cc.log",   "link.log", "seen.rsp",
                                    "MAIN.OBJ", "UTIL.OBJ", "MAIN.EXE"};

}  // namespace

// A variable that is unset here is left out rather than passed on empty.
std::vector<std::string> WineEnvironment() {
  std::vector<std::string> environment = {"TZ=UTC"};
  for (const char* name : {"WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES", "HOME", "USER", "PATH"}) {
    if (const char* value = std::getenv(name))
      environment.push_back(std::string(name) + "=" + value);
  }
  return environment;
}

// The path must be absolute: "/tmp/p/A.BAS" becomes "Z:\tmp\p\A.BAS", while "p/A.BAS" would give
// "Z:p\A.BAS", which Windows takes relative to the drive's current folder.
std::string WindowsPath(const std::string& path) {
  std::string windows = "Z:" + path;
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

WineProjectTest::WineProjectTest() {
  InstallCompiler({});
  InstallLinker({});
}

void WineProjectTest::WriteProject() {
  e2e::WriteFile(
      InProject("MAIN.BAS"),
      e2e::CrLfLines({"DECLARE SUB Util ()", "'begin make", "'  CC.CMD /A", "'  LINK.CMD /B",
                      "'  begin BAS", "'    MAIN.BAS /Q", "'    UTIL", "'end make", "CALL Util"}));
  e2e::WriteFile(InProject("UTIL.BAS"), "SUB Util\r\nEND SUB\r\n");
  e2e::WriteFile(InProject("MAIN.OBJ"), "old main object");
  e2e::WriteFile(InProject("UTIL.OBJ"), "old util object");
  e2e::WriteFile(InProject("MAIN.EXE"), "old program");
  // Dates are set after all the writing, since writing a file moves its time to now.
  for (const char* source : {"MAIN.BAS", "UTIL.BAS"}) {
    e2e::SetModificationTime(InProject(source), std::string(kDay) + "10:05:00");
  }
  for (const char* built : {"MAIN.OBJ", "UTIL.OBJ", "MAIN.EXE"}) {
    e2e::SetModificationTime(InProject(built), std::string(kDay) + "10:00:00");
  }
}

// Called as "CC.CMD /A SOURCE, OBJECT OPTIONS;": cmd.exe splits the
// arguments at blanks, commas and semicolons, so the object is %3.
void WineProjectTest::InstallCompiler(FakeTool tool) {
  // The log is appended to, so two compiles leave two lines in order. The object is written before
  // the exit, so a failing compile leaves one too.
  e2e::WriteFile(InProject("CC.CMD"),
                 e2e::CrLfLines({"@echo off", "echo %*>>cc.log", "echo compiled %3",
                                 "echo object>%3", "exit /b " + std::to_string(tool.exit_status)}));
}

// The copy in seen.rsp lets a test read the response file, which Make expects to be gone after the
// run.
void WineProjectTest::InstallLinker(FakeTool tool) {
  e2e::WriteFile(InProject("LINK.CMD"),
                 e2e::CrLfLines({"@echo off", "echo %*>>link.log", "copy VELM.RSP seen.rsp >NUL",
                                 "echo linked", "echo program>MAIN.EXE",
                                 "exit /b " + std::to_string(tool.exit_status)}));
}

RunResult WineProjectTest::Make(const std::vector<std::string>& arguments,
                                const std::vector<std::string>& windows_variables, bool keep) {
  std::string program = VELM_BINARY;
  std::vector<std::string> words = arguments;
  if (!windows_variables.empty()) {
    std::string line;
    // No blank may stand before the &, or cmd.exe would make it part of the value: {"A=1"} gives
    // "set A=1& ". Arguments are joined unquoted, so none may hold a blank or an &.
    for (const std::string& variable : windows_variables) line += "set " + variable + "& ";
    line += WindowsPath(VELM_EXE);
    for (const std::string& argument : arguments) line += " " + argument;
    program = WINE;
    words = {"cmd", "/c", line};
  }
  e2e::Snapshot before = e2e::TakeSnapshot(project_);
  const RunResult result = e2e::RunProgram(program, {words, project_, WineEnvironment(), 60, ""});
  e2e::Snapshot after = e2e::TakeSnapshot(project_);

  EXPECT_FALSE(result.timed_out) << "velm.exe did not end";
  // What the tools built is theirs to change, and the commands that built
  // it are velm's to remember.
  for (const char* written : kToolOutputs) {
    before.erase(written);
    after.erase(written);
  }
  before.erase(".velm_log");
  after.erase(".velm_log");
  // With `keep`, VELM.RSP stays in both snapshots, so the comparison below demands that it is
  // unchanged.
  if (!keep) {
    EXPECT_FALSE(e2e::EntryExists(InProject("VELM.RSP"))) << "VELM.RSP was left behind";
  }
  EXPECT_EQ(e2e::SnapshotDifferences(before, after), std::vector<std::string>{})
      << "the run changed files it does not own";
  return result;
}

}  // namespace velm::wine_tests
