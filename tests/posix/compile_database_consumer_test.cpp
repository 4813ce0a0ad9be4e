// A real reader of compile_commands.json: clang-tidy compiles a source only
// with the command velm wrote for it, found through the directory and file
// name, with the JSON escapes undone.

#include "make/compile_database.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "common/process_runner.h"
#include "common/temp_dir.h"

namespace velm {
namespace {

using test_support::Launch;
using test_support::ProcessResult;
using test_support::TempDir;

bool OnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string_view rest = path;
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view directory = rest.substr(0, colon);
    const std::string candidate = (directory.empty() ? std::string(".") : std::string(directory)) +
                                  "/" + std::string(program);
    if (access(candidate.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

// Compiles only when the macro is defined as a string, so a command cut at
// its escaped quotes fails as much as a missing one.
constexpr std::string_view kSource =
    "#ifndef NEEDED\n"
    "#error NEEDED is not defined\n"
    "#endif\n"
    "static const char kName[] = NEEDED;\n"
    "int main(void) { return kName[0] == 'v' ? 0 : 1; }\n";

ProcessResult RunClangTidy(const std::string& directory) {
  Launch launch;
  launch.file = "clang-tidy";
  launch.search_path = true;
  // Its default checks: a configuration file above the temporary directory
  // is not read, so it cannot add checks that fail.
  launch.argv = {"clang-tidy", "--quiet", "--config={}", "-p", directory, directory + "/needed.c"};
  launch.environment = {"PATH=" + std::string(std::getenv("PATH")), "HOME=" + directory};
  launch.timeout = std::chrono::seconds(60);
  return test_support::RunProcess(launch);
}

TEST(CompileDatabaseConsumerTest, ClangTidyCompilesWithTheCommandWritten) {
  if (!OnPath("clang-tidy")) GTEST_SKIP() << "clang-tidy is not on PATH";
  const TempDir temp;
  // A blank and UTF-8 in the directory, as written unescaped.
  const std::string directory = temp.Path("caf\xC3\xA9 project");
  test_support::MakeDirectory(directory);
  test_support::WriteFile(directory + "/needed.c", kSource);

  const ProcessResult without_database = RunClangTidy(directory);
  EXPECT_NE(without_database.ExitStatus(), 0) << without_database.output;
  EXPECT_NE(without_database.output.find("NEEDED is not defined"), std::string::npos)
      << without_database.output;

  const std::vector<CompileDatabaseEntry> modules = {
      {"cc -DNEEDED=\\\"velm\\\" -c needed.c -o needed.o", "needed.c", "needed.o"}};
  test_support::WriteFile(directory + "/compile_commands.json",
                          CompileDatabaseText(directory, modules));
  const ProcessResult with_database = RunClangTidy(directory);
  EXPECT_EQ(with_database.ExitStatus(), 0) << with_database.output;
}

}  // namespace
}  // namespace velm
