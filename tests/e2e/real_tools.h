#pragma once

// Runs of velm with the tools a user has: the real C compiler and the
// velm-link built beside velm, on the bundled example or a project a test
// writes.

#include <string>
#include <string_view>
#include <vector>

#include "e2e/e2e_support.h"

namespace velm::e2e {

// The environment of such a run: velm-link's folder first on PATH, then the
// system's, and local time UTC.
std::vector<std::string> RealToolsEnvironment();

// velm run in the directory with the arguments, for up to two minutes.
RunResult RunWithRealTools(const std::string& directory, std::vector<std::string> arguments);

// The bundled example (examples/greeter) in the folder "greeter" of a fresh
// folder of its own, local time UTC; with a wrapper (ccache, distcc) before
// the command of its compiler line.
class ExampleProject {
 public:
  explicit ExampleProject(const std::string& compiler_wrapper = "");

  const std::string& path() const { return project_; }
  std::string Path(std::string_view name) const { return project_ + "/" + std::string(name); }
  // A place beside the project, for what a tool keeps (a cache, a log).
  std::string Beside(std::string_view name) const { return root_.Path(name); }

  // velm main.c with the options word, with the real tools and what the
  // environment adds.
  RunResult Make(const std::string& options_word,
                 const std::vector<std::string>& more_environment = {}) const;
  // The program built, run in the project with the argument.
  RunResult RunBuiltProgram(const std::string& argument) const;

 private:
  TempDir root_;
  const std::string project_;
};

}  // namespace velm::e2e
