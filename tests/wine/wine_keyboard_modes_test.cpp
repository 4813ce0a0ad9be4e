// velm.exe under Wine with a pseudo-terminal as its console: the console's
// input mode is velm's for the run (no echo, no lines), and a sequential
// compile gets it as the user left it.
#include <gtest/gtest.h>

#include <string>

#include "pty_session.h"
#include "scratch_dir.h"
#include "wine_project.h"

namespace velm::terminal_tests {
namespace {

constexpr char kOneModuleScript[] =
    "'begin make\r\n"
    "'  CC.CMD\r\n"
    "'\r\n"
    "'  begin BAS\r\n"
    "'    MAIN\r\n"
    "'end make\r\n";

TEST(WineKeyboardModes, SequentialCompileGetsTheUsersInputMode) {
  ScratchDir dir;
  dir.Write("MAIN.BAS", kOneModuleScript);
  dir.Write("CC.CMD", "@echo off\r\n\"" + wine_tests::WindowsPath(VELM_TEST_HELPER) +
                          "\" input-mode >mode.txt\r\nexit /b 0\r\n");

  const RunResult run = RunInTerminal({{"main", "/C"}, dir.path(), {}, ""});

  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(dir.Read("mode.txt"), "echo on, lines on\r\n");
}

}  // namespace
}  // namespace velm::terminal_tests
