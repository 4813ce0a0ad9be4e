// velm-link.exe under Wine: it reads velm's response file, finds the files
// it names as the file system has them, and drives %CC% (else gcc).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "e2e/e2e_support.h"
#include "wine/wine_project.h"

namespace velm::wine_tests {
namespace {

struct LinkCase {
  const char* name;
  std::vector<std::string> files;  // in the project besides VELM.RSP
  bool cc_set;                     // else CC is unset and velm-link runs gcc
  std::string output;
  std::string ending;
  std::string driver_arguments;  // one per line; empty: the driver did not run
};

// Cases print as their label when a test fails.
using test_support::PrintTo;

class WineVelmLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(WineVelmLinkTest, LinksWhatTheResponseFileNames) {
  const LinkCase& c = GetParam();
  e2e::TempDir dir;
  e2e::WriteFile(dir.Path("VELM.RSP"), "MAIN.OBJ+\r\nUTIL.OBJ\r\nMAIN.EXE -s\r\n;\r\n");
  for (const std::string& file : c.files) e2e::WriteFile(dir.Path(file), "object");
  std::vector<std::string> environment = WineEnvironment();
  if (c.cc_set) {
    environment.push_back("CC=" + WindowsPath(VELM_TEST_HELPER) + " record driver.txt");
  }

  const RunResult result =
      e2e::RunProgram(WINE, {{VELM_LINK_EXE, "@VELM.RSP"}, dir.path(), environment, 60, ""});

  EXPECT_EQ(result.output, c.output);
  EXPECT_EQ(e2e::Ending(result), c.ending);
  EXPECT_EQ(e2e::ReadFile(dir.Path("driver.txt")).value_or(""), c.driver_arguments);
}

INSTANTIATE_TEST_SUITE_P(Cases, WineVelmLinkTest,
                         ::testing::Values(
                             // util.obj is found as it is written on disk.
                             LinkCase{"DrivesCc",
                                      {"MAIN.OBJ", "util.obj"},
                                      true,
                                      "",
                                      "exit 0",
                                      "MAIN.OBJ\nutil.obj\n-o\nMAIN.EXE\n-s\n"},
                             LinkCase{"MissingObject",
                                      {"MAIN.OBJ"},
                                      true,
                                      "velm-link: cannot find object UTIL.OBJ\r\n",
                                      "exit 1",
                                      ""},
                             LinkCase{"WithoutCcItRunsGcc",
                                      {"MAIN.OBJ", "UTIL.OBJ"},
                                      false,
                                      "velm-link: cannot run gcc: File not found\r\n",
                                      "exit 1",
                                      ""}),
                         test_support::CaseName());

}  // namespace
}  // namespace velm::wine_tests
