/*
 * Runs velm and the programs it builds as child processes, with the real compiler and linker found
 * through PATH. Both ways of running velm take their environment from one function, so a test on a
 * loose directory and one on the example find the same tools. The example is laid out on disk by
 * the constructor, which must finish before a build, and the built program can run only after a
 * build has succeeded.
 */
#include "e2e/real_tools.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

namespace velm::e2e {

std::vector<std::string> RealToolsEnvironment() {
  const std::string tools = std::filesystem::path(VELM_LINK_BINARY).parent_path().string();
  return {"PATH=" + tools + ":/usr/local/bin:/usr/bin:/bin", "TZ=UTC"};
}

RunResult RunWithRealTools(const std::string& directory, std::vector<std::string> arguments) {
  RunOptions options;
  options.arguments = std::move(arguments);
  options.working_directory = directory;
  options.environment = RealToolsEnvironment();
  options.timeout_seconds = 120;
  return RunProgram(VELM_BINARY, options);
}

// project_ is made from root_, which works because the class declares root_ first.
ExampleProject::ExampleProject(const std::string& compiler_wrapper)
    : project_(root_.Path("greeter")) {
  UseUtcLocalTime();
  MakeDirectory(project_);
  CopyExample(project_);
  if (compiler_wrapper.empty()) return;
  std::string main = ReadFile(Path("main.c")).value();
  const std::string compiler_line = "'  cc -c -MMD -O2 -Wall";
  const std::string::size_type at = main.find(compiler_line);
  if (at == std::string::npos) throw std::runtime_error("the example has no compiler line");
  // With "ccache" the line becomes "'  ccache cc -c -MMD -O2 -Wall"; the quote and two spaces are
  // matched too and put back.
  main.replace(at, compiler_line.size(), "'  " + compiler_wrapper + " cc -c -MMD -O2 -Wall");
  WriteFile(Path("main.c"), main);
  // Set after the write, which would otherwise leave main.c with the time of writing.
  SetModificationTime(Path("main.c"), "2026-01-01 10:00:00");
}

RunResult ExampleProject::Make(const std::string& options_word,
                               const std::vector<std::string>& more_environment) const {
  RunOptions options;
  options.arguments = {"main.c", options_word};
  options.working_directory = project_;
  options.environment = RealToolsEnvironment();
  options.environment.insert(options.environment.end(), more_environment.begin(),
                             more_environment.end());
  options.timeout_seconds = 120;
  return RunProgram(VELM_BINARY, options);
}

RunResult ExampleProject::RunBuiltProgram(const std::string& argument) const {
  RunOptions options;
  options.working_directory = project_;
  options.arguments = {argument};
  return RunProgram(Path("main.EXE"), options);
}

}  // namespace velm::e2e
