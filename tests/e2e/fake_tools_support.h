#pragma once

// Stand-ins for a compiler, a linker and a command interpreter: small
// /bin/sh scripts that record how velm called them and build what they are
// asked to build, so a test sees exactly what velm handed over.

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velm::e2e {

// What a tool does after it has logged its call and built its file, in the
// order of the fields.
struct ToolBehaviour {
  int exit_status = 0;
  // A compiler call that has one of these words among its arguments writes
  // "failed: " and the word as a line and exits with 2 before all else
  // (after its log line), building nothing.
  std::vector<std::string> failing_arguments = {};
  bool interrupts_itself = false;                   // ends by SIGINT, as at a Ctrl-C
  std::string output = {};                          // bytes written to standard output
  std::string output_time = "2024-05-10 11:00:00";  // of the file it builds
  // Bytes written to standard error, before the output.
  std::string error_output = {};
  // Logs the start and, once it is about to exit, the end of each call with
  // the time and its process group (Runs()).
  bool logs_runs = false;
  // Waits until this many calls have started (logs_runs), or 20 seconds.
  int waits_for_starts = 0;
  // Runs `sleep` for this many seconds (as sleep(1) takes them) in a child
  // process of its own, a grandchild of velm's interpreter.
  std::string sleeps = {};
  // Sends this signal (as kill(1) names it) to velm; with sleeps, from
  // beside the sleep, once waits_for_sleepers calls sleep, so that the
  // signal velm passes on finds them there.
  std::string signals_velm = {};
  // Sends it to velm's whole process group instead, as the terminal does.
  bool signals_velm_group = false;
  // A call that has this word among its arguments ends by SIGINT itself,
  // once waits_for_sleepers other calls sleep.
  std::string interrupting_argument = {};
  int waits_for_sleepers = 1;
  // Shell text the tool runs, as a trap set before all else, when SIGINT,
  // SIGTERM or SIGHUP reaches it, instead of ending by the signal.
  std::string traps = {};
};

// One call of a tool that logs its runs; times in nanoseconds.
struct ToolRun {
  std::string arguments;
  long long start = 0;
  long long end = -1;  // -1: it never came to its end
  int process_group = 0;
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
  // Every logged call, in the order they started.
  std::vector<ToolRun> Runs() const;
  // Files the tools created or overwrote, relative to velm's directory.
  std::set<std::string> WrittenFiles() const;

 private:
  std::string directory_;
};

}  // namespace velm::e2e
