#include "child_process.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

extern char** environ;

namespace velm::terminal_tests {

namespace {

constexpr auto kRunTimeout = std::chrono::seconds(30);
constexpr auto kWaitPollInterval = std::chrono::milliseconds(10);

// Variables that would change what velm shows or which shell it uses.
bool IsReplacedByDefaults(const std::string& entry) {
  for (const char* name : {"TERM=", "LANG=", "LC_",
                           "NO_COLOR=", "COMSPEC=", "COLUMNS=", "LINES="}) {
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
  SetVariable(environment, "LC_ALL", "C.UTF-8");
  for (const auto& [name, value] : options.environment) {
    SetVariable(environment, name, value);
  }
  return environment;
}

std::vector<char*> PointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

int MillisecondsLeft(Deadline deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

Deadline RunDeadline() {
  return std::chrono::steady_clock::now() + kRunTimeout;
}

ExecImage::ExecImage(const RunOptions& options)
    : directory_(options.directory),
      environmentTexts_(ChildEnvironment(options)) {
  argumentTexts_.emplace_back(VELM_BINARY);
  argumentTexts_.insert(argumentTexts_.end(), options.arguments.begin(),
                        options.arguments.end());
  argv_ = PointersTo(argumentTexts_);
  envp_ = PointersTo(environmentTexts_);
}

void ExecImage::ExecInChild() const {
  if (chdir(directory_.c_str()) == 0)
    execve(argv_[0], argv_.data(), envp_.data());
  _exit(127);
}

bool ReadUntilClosed(int fd, Deadline deadline, std::string& output) {
  char buffer[4096];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    int polled = poll(&ready, 1, MillisecondsLeft(deadline));
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) return false;
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      output.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      return true;  // end of file, EIO, or nothing more to be had
    }
  }
}

void WaitForChild(pid_t pid, Deadline deadline, RunResult& result) {
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return;
    if (std::chrono::steady_clock::now() >= deadline) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(kWaitPollInterval);
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
}

}  // namespace velm::terminal_tests
