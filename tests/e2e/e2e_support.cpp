#include "e2e/e2e_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace velm::e2e {

namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

std::vector<char*> NullTerminated(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Only async-signal-safe calls: this runs between fork and exec.
void WritePid(const char* pid_file) {
  char digits[24];
  int length = 0;
  for (pid_t pid = getpid(); pid > 0; pid /= 10)
    digits[length++] = static_cast<char>('0' + pid % 10);
  char text[24];
  for (int i = 0; i < length; ++i) text[i] = digits[length - 1 - i];
  text[length++] = '\n';
  const int fd = open(pid_file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) _exit(125);
  if (write(fd, text, static_cast<size_t>(length)) != length) _exit(125);
  close(fd);
}

[[noreturn]] void StartChild(const RunOptions& options, int output_fd, int input_fd,
                             const char* program, char* const* argv, char* const* envp) {
  // A group of its own, so a timeout can end the tools it started too.
  setpgid(0, 0);
  // The test runner may have set signals aside; the tools must see the
  // defaults, as they would from a shell.
  for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) signal(signal_number, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (dup2(input_fd, 0) < 0 || dup2(output_fd, 1) < 0 || dup2(output_fd, 2) < 0) _exit(126);
  if (chdir(options.working_directory.c_str()) != 0) _exit(126);
  if (!options.pid_file.empty()) WritePid(options.pid_file.c_str());
  execve(program, argv, envp);
  _exit(127);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string KindName(EntryState::Kind kind) {
  switch (kind) {
    case EntryState::Kind::kFile:
      return "file";
    case EntryState::Kind::kDirectory:
      return "directory";
    case EntryState::Kind::kSymlink:
      return "symbolic link";
    case EntryState::Kind::kOther:
      break;
  }
  return "other";
}

}  // namespace

void UseUtcLocalTime() {
  setenv("TZ", "UTC", 1);
  tzset();
}

void MakeDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) Fail("mkdir " + path);
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("write " + path);
}

std::optional<std::string> ReadFile(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return ReadAll(path);
}

bool EntryExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void SetModificationTime(const std::string& path, const std::string& local_time) {
  std::tm fields{};
  if (std::sscanf(local_time.c_str(), "%d-%d-%d %d:%d:%d", &fields.tm_year, &fields.tm_mon,
                  &fields.tm_mday, &fields.tm_hour, &fields.tm_min, &fields.tm_sec) != 6) {
    throw std::invalid_argument("not a time: " + local_time);
  }
  fields.tm_year -= 1900;
  fields.tm_mon -= 1;
  fields.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&fields);
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) Fail("utimensat " + path);
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

RunResult RunProgram(const std::string& program, const RunOptions& options) {
  std::vector<std::string> argument_texts = {program.substr(program.rfind('/') + 1)};
  argument_texts.insert(argument_texts.end(), options.arguments.begin(), options.arguments.end());
  std::vector<std::string> environment = options.environment;
  const std::vector<char*> argv = NullTerminated(argument_texts);
  const std::vector<char*> envp = NullTerminated(environment);

  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0) Fail("pipe2");
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (input < 0) Fail("open /dev/null");

  const pid_t pid = fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) StartChild(options, output[1], input, program.c_str(), argv.data(), envp.data());
  close(output[1]);
  close(input);

  RunResult result;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  const auto remaining_ms = [&deadline] {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                deadline - std::chrono::steady_clock::now())
                                .count());
  };

  // Until every writer has closed the pipe: velm and any tool still running.
  for (;;) {
    const int wait_ms = remaining_ms();
    if (wait_ms <= 0) {
      result.timed_out = true;
      break;
    }
    struct pollfd ready = {output[0], POLLIN, 0};
    const int polled = poll(&ready, 1, wait_ms);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) continue;
    char buffer[4096];
    const ssize_t count = read(output[0], buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    result.output.append(buffer, static_cast<size_t>(count));
  }
  close(output[0]);

  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (result.timed_out || remaining_ms() <= 0) {
      result.timed_out = true;
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) {
    result.exited = true;
    result.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

std::string Ending(const RunResult& result) {
  if (result.timed_out) return "timed out";
  if (result.exited) return "exit " + std::to_string(result.exit_status);
  return "signal " + std::to_string(result.signal);
}

std::string WithSecondsMasked(const std::string& output) {
  static const std::regex seconds("(Make|Dry run) completed:  [0-9]+ seconds\\.");
  return std::regex_replace(output, seconds, "$1 completed:  # seconds.");
}

Snapshot TakeSnapshot(const std::string& directory) {
  Snapshot snapshot;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    const std::string path = entry.path().string();
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) Fail("lstat " + path);
    EntryState state;
    state.mtime_ns =
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    if (S_ISREG(info.st_mode)) {
      state.kind = EntryState::Kind::kFile;
      state.content = ReadAll(path);
    } else if (S_ISLNK(info.st_mode)) {
      state.kind = EntryState::Kind::kSymlink;
      state.content = std::filesystem::read_symlink(entry.path()).string();
    } else if (S_ISDIR(info.st_mode)) {
      state.kind = EntryState::Kind::kDirectory;
      state.mtime_ns = 0;
    }
    snapshot[std::filesystem::relative(entry.path(), directory).string()] = state;
  }
  return snapshot;
}

std::vector<std::string> SnapshotDifferences(const Snapshot& before, const Snapshot& after) {
  std::vector<std::string> differences;
  for (const auto& [path, state] : before) {
    const auto found = after.find(path);
    if (found == after.end()) {
      differences.push_back(path + ": removed");
    } else if (found->second.kind != state.kind) {
      differences.push_back(path + ": was a " + KindName(state.kind) + ", now a " +
                            KindName(found->second.kind));
    } else if (found->second.content != state.content) {
      differences.push_back(path + ": content changed");
    } else if (found->second.mtime_ns != state.mtime_ns) {
      differences.push_back(path + ": modification time changed");
    }
  }
  for (const auto& [path, state] : after) {
    if (before.find(path) == before.end()) differences.push_back(path + ": appeared");
  }
  return differences;
}

}  // namespace velm::e2e
