// The files velm.exe replaces under Wine, as a Linux user sets them up:
// compile_commands.json through a link into the build folder, a .velm_log
// that is a link, and the temporaries of runs that ended. (A Linux file's
// mode is not Windows' to keep: Wine shows no access rights of its own.)

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "wine/wine_project.h"

namespace velm::wine_tests {
namespace {

using e2e::Ending;
using e2e::ReadFile;

class WineReplacedFilesTest : public WineProjectTest {
 protected:
  RunResult Run(const std::vector<std::string>& arguments) {
    return e2e::RunProgram(VELM_BINARY, {arguments, project_, WineEnvironment(), 60, ""});
  }

  std::vector<std::string> NamesIn(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(InProject(folder))) {
      names.push_back(entry.path().filename());
    }
    return names;
  }
};

TEST_F(WineReplacedFilesTest, TheDatabaseIsWrittenWhereItsLinkLeads) {
  WriteProject();
  e2e::MakeDirectory(InProject("build"));
  e2e::WriteFile(InProject("build/compile_commands.json"), "[]\n");
  ASSERT_EQ(symlink("build/compile_commands.json", InProject("compile_commands.json").c_str()), 0);
  // A temporary a run left that ended while it wrote.
  e2e::WriteFile(InProject("build/.compile_commands.json.velm-999999-0"), "partial");

  const RunResult result = Run({"main", "/D/C"});

  EXPECT_EQ(Ending(result), "exit 0") << result.output;
  EXPECT_EQ(ReadFile(InProject("build/compile_commands.json")).value_or("").substr(0, 6),
            "[\n  {\n");
  struct stat link {};
  ASSERT_EQ(lstat(InProject("compile_commands.json").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link was replaced";
  EXPECT_EQ(NamesIn("build"), std::vector<std::string>{"compile_commands.json"});
}

TEST_F(WineReplacedFilesTest, ALogThatIsALinkIsNeitherFollowedNorReplaced) {
  WriteProject();
  e2e::WriteFile(InProject("elsewhere"), "keep me");
  ASSERT_EQ(symlink("elsewhere", InProject(".velm_log").c_str()), 0);

  const RunResult result = Run({"main", "/C"});

  EXPECT_NE(result.output.find("Error:  Cannot write .velm_log: it is a symbolic link\r\n"),
            std::string::npos)
      << result.output;
  struct stat link {};
  ASSERT_EQ(lstat(InProject(".velm_log").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(ReadFile(InProject("elsewhere")), "keep me");
}

}  // namespace
}  // namespace velm::wine_tests
