#pragma once

// A project for velm.exe under Wine: the make script, its modules and fake
// compiler and linker written as .cmd files for Wine's cmd.exe (echo,
// redirection, copy and exit /b only: where Wine's cmd.exe differs from
// Windows', a test would test Wine).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/project_fixture_support.h"

namespace velm::wine_tests {

using e2e::RunResult;

struct FakeTool {
  int exit_status = 0;
};

// The project folder of the end-to-end suite, with the tools as .cmd files.
class WineProjectTest : public ::testing::Test, public e2e::ProjectFolder {
 protected:
  WineProjectTest();

  // MAIN.BAS (the script: CC.CMD /A, LINK.CMD /B, modules MAIN.BAS /Q and
  // UTIL) and UTIL.BAS dated 10:05, their objects 10:00 and MAIN.EXE 10:00:
  // both modules are out of date.
  void WriteProject();
  // CC.CMD logs its arguments to cc.log, says "compiled OBJECT" and writes
  // the object, then exits with its status; LINK.CMD logs to link.log, copies
  // VELM.RSP to seen.rsp, says "linked" and writes MAIN.EXE.
  void InstallCompiler(FakeTool tool);
  void InstallLinker(FakeTool tool);

  // Runs velm.exe in the project with standard input from /dev/null and its
  // output to a pipe. Wine gives Windows programs COMSPEC and a few other
  // variables of its own, so `windows_variables` ("NAME=value") are set by
  // cmd.exe, which then starts velm.exe. Checks that velm ended in time,
  // left no VELM.RSP behind unless `keep` names one that was there, and
  // changed nothing but what the tools wrote.
  RunResult Make(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& windows_variables = {}, bool keep = false);
};

// A Linux path as Windows programs under Wine name it: drive Z: is the root.
std::string WindowsPath(const std::string& path);

// What Wine needs from the test's environment, and the local time of UTC.
std::vector<std::string> WineEnvironment();

// What velm writes in plain mode around the commands it runs, as every
// suite expects it.
using e2e::CompileBlock;
using e2e::FatalStopLine;
using e2e::kCompletionReport;
using e2e::LinkBlock;

}  // namespace velm::wine_tests
