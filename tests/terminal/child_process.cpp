/*
 * Turns a test's run options into a launch description for the process runner, and the runner's
 * result back into the form the terminal tests check. The child's environment is built in layers:
 * the inherited variables without those that would sway the output, then fixed defaults, then the
 * test's own settings. One time limit serves both the launch and the deadline.
 */
#include "child_process.h"

extern char** environ;

namespace velm::terminal_tests {

namespace {

constexpr auto kRunTimeout = std::chrono::seconds(30);

// Variables that would change what velm shows or which shell it uses.
bool IsReplacedByDefaults(const std::string& entry) {
  // Names ending in an equals sign match one variable only, so TERMINFO survives the TERM entry;
  // LC_ has none and covers the whole family, such as LC_CTYPE.
  for (const char* name :
       {"TERM=", "LANG=", "LC_", "NO_COLOR=", "COMSPEC=", "COLUMNS=", "LINES="}) {
    if (entry.rfind(name, 0) == 0) return true;
  }
  return false;
}

void SetVariable(std::vector<std::string>& environment, const std::string& name,
                 const std::string& value) {
  const std::string prefix = name + "=";
  for (std::string& entry : environment) {
    if (entry.rfind(prefix, 0) == 0) {
      entry = prefix + value;
      return;
    }
  }
  environment.push_back(prefix + value);
}

std::vector<std::string> ChildEnvironment(const RunOptions& options) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!IsReplacedByDefaults(*entry)) environment.emplace_back(*entry);
  }
  SetVariable(environment, "TERM", "xterm-256color");
  SetVariable(environment, "LANG", "C.UTF-8");
  // LC_ALL outranks LANG, so a test that wants another locale must replace this one too.
  SetVariable(environment, "LC_ALL", "C.UTF-8");
  // Applied last, so a test's value replaces a default instead of adding a second entry.
  for (const auto& [name, value] : options.environment) {
    SetVariable(environment, name, value);
  }
  return environment;
}

}  // namespace

Deadline RunDeadline() { return std::chrono::steady_clock::now() + kRunTimeout; }

test_support::Launch VelmLaunch(const RunOptions& options) {
  test_support::Launch launch;
  launch.file = options.program.empty() ? VELM_BINARY : options.program;
  launch.argv = {launch.file};
  launch.argv.insert(launch.argv.end(), options.arguments.begin(), options.arguments.end());
  launch.environment = ChildEnvironment(options);
  launch.working_directory = options.directory;
  launch.timeout = kRunTimeout;
  return launch;
}

RunResult ResultOf(const test_support::ProcessResult& ended) {
  RunResult result;
  result.output = ended.output;
  result.timed_out = ended.timed_out;
  // After a signal there is no exit status to read, so the field keeps kNoExitStatus.
  if (ended.Exited()) result.exit_status = ended.ExitStatus();
  result.signal = ended.Signal();
  return result;
}

}  // namespace velm::terminal_tests
