// A project folder that may be searched but not listed (mode 333): velm
// finds the script and the modules under their letter-case variants, says
// once that the folder cannot be locked, and builds. Root reads every
// folder, so root runs velm as `nobody`.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace velm::e2e {
namespace {

TEST(UnlistableFolder, FindsNamesInOtherLetterCaseAndTellsTheLockOnce) {
  UseUtcLocalTime();
  TempDir root;
  chmod(root.path().c_str(), 0755);
  const std::string project = root.Path("project");
  MakeDirectory(project);
  WriteFile(project + "/main.c",
            "/* BEGIN MAKE\n'  true\n'  true\n'  begin c\n'    MAIN.C\n'end make\n*/\n");
  ASSERT_EQ(chmod(project.c_str(), 0333), 0);
  std::vector<std::string> command = {VELM_BINARY, "MAIN.C", "/2"};
  if (geteuid() == 0) {
    command.insert(command.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  const std::string program = geteuid() == 0 ? "/usr/bin/setpriv" : VELM_BINARY;
  if (geteuid() != 0) command.erase(command.begin());

  const RunResult result = RunProgram(program, {.arguments = command,
                                                .working_directory = project,
                                                .environment = {"PATH=/usr/bin:/bin", "TZ=UTC"},
                                                .timeout_seconds = 30,
                                                .pid_file = ""});
  chmod(project.c_str(), 0755);

  EXPECT_EQ(WithSecondsMasked(result.output),
            "Error:  Cannot lock this folder: Permission denied\r\n" +
                CompileBlock({.command = "true MAIN.C "}) + LinkBlock() + kCompletionReport);
  EXPECT_EQ(Ending(result), "exit 0");
}

}  // namespace
}  // namespace velm::e2e
