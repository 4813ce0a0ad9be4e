/*
 * Runs one program per call to RunProcess by fork and exec, and gathers its output and wait status
 * under a single deadline. The child wires its standard streams to pipes or to a terminal and
 * leaves through exec or _exit. The parent first drops its copies of the writing ends, then reads
 * until the streams close, and only then waits for the program itself. If either step runs out of
 * time, the process group is killed and the program reaped. Failed system calls in the parent
 * throw; in the child they can only show as exit status 126 or 127.
 */
#include "common/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <system_error>
#include <thread>

namespace velm::test_support {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCannotExecute = 127;
constexpr int kCannotSetUp = 126;

// Takes its code from errno, so it has to be called straight after the failing call.
[[noreturn]] void Fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// The pointers lead into the strings of texts, which must stay alive and unchanged until exec has
// used them.
std::vector<char*> NullTerminated(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Only async-signal-safe calls from here on to the exec: this runs between
// fork and exec.
void WritePid(const char* pid_file) {
  char digits[24];
  int length = 0;
  // Digits come out last first: 407 is stored as 7, 0, 4, then turned round below and ended by a
  // line feed, length 4.
  for (pid_t pid = getpid(); pid > 0; pid /= 10) {
    digits[length++] = static_cast<char>('0' + pid % 10);
  }
  char text[24];
  for (int i = 0; i < length; ++i) text[i] = digits[length - 1 - i];
  text[length++] = '\n';
  const int fd = open(pid_file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || write(fd, text, static_cast<size_t>(length)) != length) _exit(kCannotSetUp);
  close(fd);
}

struct ChildStreams {
  int input = -1;
  int output = -1;
  int error = -1;
};

[[noreturn]] void StartChild(const Launch& launch, const ChildStreams& streams, char* const* argv,
                             char* const* envp) {
  if (launch.terminal_side >= 0) {
    // login_tty starts a new session, so here too the process group id equals the program's pid,
    // which the kill in RunProcess relies on.
    if (login_tty(launch.terminal_side) != 0) _exit(kCannotSetUp);
  } else {
    setpgid(0, 0);
    // The copies dup2 makes stay open across exec, while the originals, opened with O_CLOEXEC,
    // close there.
    if (dup2(streams.input, STDIN_FILENO) < 0 || dup2(streams.output, STDOUT_FILENO) < 0 ||
        dup2(streams.error, STDERR_FILENO) < 0) {
      _exit(kCannotSetUp);
    }
  }
  // The test runner may have set signals aside; the program must see the
  // defaults, as it would from a shell.
  for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) signal(signal_number, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (!launch.working_directory.empty() && chdir(launch.working_directory.c_str()) != 0) {
    _exit(kCannotSetUp);
  }
  // Comes after chdir, so a relative pid_file is taken from the program's working directory.
  if (!launch.pid_file.empty()) WritePid(launch.pid_file.c_str());
  if (launch.search_path) {
    execvpe(launch.file.c_str(), argv, envp);
  } else {
    execve(launch.file.c_str(), argv, envp);
  }
  _exit(kCannotExecute);
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Never negative, since poll would take that as waiting without limit.
  return left > 0 ? static_cast<int>(left) : 0;
}

// Reads every stream until its writers are gone: end of file, or EIO, which
// a pseudo-terminal master reports once the terminal side is closed. False
// when the deadline came first.
bool ReadUntilClosed(std::vector<std::pair<int, std::string*>> streams,
                     Clock::time_point deadline) {
  while (!streams.empty()) {
    std::vector<pollfd> ready;
    for (const auto& [fd, sink] : streams) ready.push_back({fd, POLLIN, 0});
    const int polled = poll(ready.data(), ready.size(), MillisecondsLeft(deadline));
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) Fail("poll");
    if (polled == 0) return false;
    // From the back, because an erase shifts only later entries: with both streams at their end, 1
    // goes first and ready[0] still matches streams[0].
    for (std::size_t i = ready.size(); i-- > 0;) {
      if (ready[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(ready[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        streams[i].second->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        streams.erase(streams.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  return true;
}

// False when the deadline came first.
bool WaitUntil(pid_t pid, Clock::time_point deadline, int& status) {
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return true;
    if (done < 0 && errno != EINTR) Fail("waitpid");
    // Checked after waitpid, so a program that has already ended is still collected when no time
    // is left.
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

bool ProcessResult::Exited() const { return !timed_out && WIFEXITED(wait_status); }

int ProcessResult::ExitStatus() const { return Exited() ? WEXITSTATUS(wait_status) : -1; }

int ProcessResult::Signal() const {
  return !timed_out && WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
}

ProcessResult RunProcess(const Launch& launch) {
  // Built before fork, so that the child calls only async-signal-safe
  // functions.
  std::vector<std::string> argument_texts = launch.argv;
  std::vector<std::string> environment = launch.environment;
  const std::vector<char*> argv = NullTerminated(argument_texts);
  const std::vector<char*> envp = NullTerminated(environment);

  const bool terminal = launch.terminal_side >= 0;
  int output[2] = {-1, -1};
  int error[2] = {-1, -1};
  ChildStreams streams;
  if (!terminal) {
    if (pipe2(output, O_CLOEXEC) != 0) Fail("pipe2");
    if (launch.error_apart && pipe2(error, O_CLOEXEC) != 0) Fail("pipe2");
    streams.input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (streams.input < 0) Fail("open /dev/null");
    streams.output = output[1];
    streams.error = launch.error_apart ? error[1] : output[1];
  }

  // Covers the callback, the reading and the wait together, though a callback that overruns is not
  // interrupted.
  const auto deadline = Clock::now() + launch.timeout;
  const pid_t pid = fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) StartChild(launch, streams, argv.data(), envp.data());
  // Also here, so the group exists before anything is sent to it.
  if (!terminal) setpgid(pid, pid);
  // Only the program may hold the writing ends, or their end never shows.
  for (int fd : {streams.input, output[1], error[1], launch.terminal_side}) {
    if (fd >= 0) close(fd);
  }

  ProcessResult result;
  // What the callback appends to output stays ahead of what is read afterwards.
  if (launch.while_running) launch.while_running(pid, result.output);
  std::vector<std::pair<int, std::string*>> readers;
  if (terminal) {
    readers.emplace_back(launch.terminal_master, &result.output);
  } else {
    readers.emplace_back(output[0], &result.output);
    if (launch.error_apart) readers.emplace_back(error[0], &result.error_output);
  }
  const bool closed = ReadUntilClosed(readers, deadline);
  for (int fd : {output[0], error[0]}) {
    if (fd >= 0) close(fd);
  }
  if (!closed || !WaitUntil(pid, deadline, result.wait_status)) {
    result.timed_out = true;
    // A negative pid addresses the whole group. The program is not reaped yet, so its id cannot
    // have passed to another process.
    kill(-pid, SIGKILL);
    waitpid(pid, &result.wait_status, 0);
  }
  return result;
}

}  // namespace velm::test_support
