#pragma once

// Stand-ins for a compiler, a linker and a command interpreter: small
// /bin/sh scripts that record how velm called them and build what they are
// asked to build, so a test sees exactly what velm handed over.

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velm::e2e {

struct ToolBehaviour {
  int exit_status = 0;
  bool interrupts_itself = false;                   // ends by SIGINT, as at a Ctrl-C
  bool terminates_velm = false;                     // sends SIGTERM to velm first
  std::string output = {};                          // bytes written to standard output
  std::string output_time = "2024-05-10 11:00:00";  // of the file it builds
};

class FakeTools {
 public:
  // Everything lives in directory: the tools in its bin/, and their logs.
  explicit FakeTools(std::string directory);

  // The compiler logs its arguments and builds the object that follows the
  // argument ending in "," (the default command form names it there).
  void InstallCompiler(const std::string& name, const ToolBehaviour& behaviour) const;
  // The linker logs its arguments, keeps a copy of the response file named
  // after "@" for every call, and builds executable when that is not empty.
  void InstallLinker(const std::string& name, const ToolBehaviour& behaviour,
                     const std::string& executable) const;

  std::string BinDirectory() const { return directory_ + "/bin"; }
  // For COMSPEC: logs the command text velm built, then runs it by /bin/sh.
  std::string Interpreter() const { return directory_ + "/interpreter"; }
  // For COMSPEC: logs the command text, then ends by SIGINT itself.
  std::string InterruptedInterpreter() const { return directory_ + "/interrupted-interpreter"; }
  // Where the velm process leaves its id for terminates_velm.
  std::string PidFile() const { return directory_ + "/velm.pid"; }

  // One entry per call, in order.
  std::vector<std::string> Commands() const;
  std::vector<std::string> CompilerCalls() const;
  std::vector<std::string> LinkerCalls() const;
  // The response file as the linker's call number `call` (from 1) saw it.
  std::optional<std::string> ResponseFileSeen(int call) const;
  // Files the tools created or overwrote, relative to velm's directory.
  std::set<std::string> WrittenFiles() const;

 private:
  std::string directory_;
};

}  // namespace velm::e2e
