// What the platform's contract tests ask of a POSIX system.

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>

#include "common/files.h"
#include "platform/platform_test_support.h"
#include "platform/posix/system_calls.h"
#include "platform/system.h"

namespace velm::platform_test {

namespace {

// Does on POSIX what the contract tests ask for: makes folders, links, file times and locks by
// direct system calls and reports on the process's own signals and descriptors. Folder,
// CurrentFolder, UtcLocalTime and ScopedEnvironment save or create state in the constructor and
// undo it in the destructor, so nested ones must end in reverse order. The environment, the
// current folder and the system call table belong to the whole process. Setup steps that fail
// throw through Fail, which reads errno and so has to run before another call changes it.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The environment variable's value; none when it is not set.
std::optional<std::string> Variable(const char* name) {
  // The text is copied because a later setenv may invalidate getenv's pointer. A variable set to
  // nothing gives an empty string, not none.
  const char* value = getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    // A variable that was not set goes back to being not set, which programs can tell from empty.
    unsetenv(name.c_str());
  }
}

}  // namespace

Folder::Folder() {
  const char* base = getenv("TMPDIR");
  // An empty TMPDIR counts as unset; otherwise the folder would land in the root.
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/velm-test-XXXXXX";
  // mkdtemp replaces the six X's in place, so the pattern must be writable and holds the real path
  // only afterwards.
  if (mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp " + pattern);
  path_ = pattern;
}

Folder::~Folder() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string Folder::Path(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

CurrentFolder::CurrentFolder() : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder_.path());
}

// Members are destroyed after this body, so the process has left the folder by the time it is
// removed.
CurrentFolder::~CurrentFolder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

void WriteFile(const std::string& path, std::string_view bytes) {
  test_support::WriteFile(path, bytes);
}

std::optional<std::string> ReadFile(const std::string& path) {
  return test_support::ReadFile(path);
}

void MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0755) != 0) Fail("mkdir " + path);
}

bool EntryExists(const std::string& path) { return test_support::EntryExists(path); }

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename());
  }
  // The iterator gives entries in no set order; sorting lets tests compare the list with a fixed
  // one.
  std::sort(names.begin(), names.end());
  return names;
}

// Two equal results mean the entry was neither replaced nor changed in type or permissions. The
// device is not part of the text, so compare entries of one file system.
std::string EntryIdentity(const std::string& path) {
  struct stat status {};
  // lstat describes a symbolic link itself, not its target, and finds a dangling one too.
  if (lstat(path.c_str(), &status) != 0) return "none";
  return "inode " + std::to_string(status.st_ino) + ", mode " + std::to_string(status.st_mode);
}

// rename silently replaces an existing file at the new path.
void MoveEntry(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) != 0) Fail("rename " + from);
}

void MakeSecondName(const std::string& file, const std::string& name) {
  if (link(file.c_str(), name.c_str()) != 0) Fail("link " + name);
}

void MakeSymbolicLink(const std::string& target, const std::string& name) {
  if (symlink(target.c_str(), name.c_str()) != 0) Fail("symlink " + name);
}

// POSIX has no hidden attribute to set.
void MarkHidden(const std::string&) {}

void SetModificationTime(const std::string& path, Moment moment) {
  const timespec times[2] = {{moment.seconds, moment.nanoseconds},
                             {moment.seconds, moment.nanoseconds}};
  // Sets access and modification time alike, and on a symbolic link the link's own times.
  if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    Fail("utimensat " + path);
  }
}

// Nanoseconds since 1970: {1710498667, 500000000} gives 1710498667500000000. The cast comes first
// so that the product is computed in the wider type.
ModificationTime FineTimeOf(Moment moment) {
  return static_cast<ModificationTime>(moment.seconds) * 1000000000 + moment.nanoseconds;
}

UtcLocalTime::UtcLocalTime() : previous_(Variable("TZ")) {
  setenv("TZ", "UTC0", 1);
  // The C library keeps the zone it has read; tzset makes it take the new TZ.
  tzset();
}

UtcLocalTime::~UtcLocalTime() {
  SetVariable("TZ", previous_);
  tzset();
}

// A null value removes the variable while the object lives; an empty string sets it to empty.
ScopedEnvironment::ScopedEnvironment(const char* name, const char* value)
    : name_(name), previous_(Variable(name)) {
  SetVariable(name_, value == nullptr ? std::nullopt : std::optional<std::string>(value));
}

ScopedEnvironment::~ScopedEnvironment() { SetVariable(name_, previous_); }

std::string SystemInterpreter() { return "/bin/sh"; }

std::string InterpreterByBareName() { return "sh"; }

std::string MissingInterpreter() { return "/nonexistent/velm-shell"; }

// WriteThenExit("out.txt", "done", 3) gives: printf done > 'out.txt'; exit 3. The text is unquoted
// and serves as printf's format, so it must be one plain word without a percent sign; the path may
// hold no single quote.
std::string WriteThenExit(const std::string& file, const std::string& text, int status) {
  return "printf " + text + " > '" + file + "'; exit " + std::to_string(status);
}

// The loop has no time limit: the test has to create the file.
std::string WaitForFile(const std::string& path) {
  return "while [ ! -e '" + path + "' ]; do sleep 0.01; done";
}

std::string PrintFile(const std::string& path) { return "cat '" + path + "'"; }

std::string ErrorText(int error) { return std::strerror(error); }

const int kTooManyLinks = EMLINK;

bool InterruptActionRestored() {
  struct sigaction action {};
  // A null new action makes sigaction report the current one without changing it.
  sigaction(SIGINT, nullptr, &action);
  return action.sa_handler == SIG_DFL;
}

bool OutputCleanupArmed() {
  struct sigaction action {};
  sigaction(SIGTERM, nullptr, &action);
  return action.sa_handler != SIG_DFL;
}

void RefuseTemporaryFiles(SystemCalls& calls) {
  calls.open = [](const char* path, int flags, mode_t mode) {
    // O_TMPFILE shares bits with O_DIRECTORY, so all its bits are compared; a plain test for
    // non-zero would refuse folder opens too. The name check catches the fallback to a named file.
    if ((flags & O_TMPFILE) == O_TMPFILE ||
        std::string(path).find("/.velm-output-") != std::string::npos) {
      errno = ENOSPC;
      return -1;
    }
    return kSystemCalls.open(path, flags, mode);
  };
}

// Counts the descriptor the iterator itself opens as well, so only the difference between two
// calls means anything.
int OpenHandles() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

namespace {

// Marks success and undoes nothing: the file stays with its new owner.
class ChangedOwner final : public OwnedByAnotherUser {};

}  // namespace

std::unique_ptr<OwnedByAnotherUser> GiveToAnotherUser(const std::string& path) {
  // Only root can give a file to another user.
  if (geteuid() != 0) return nullptr;
  if (chown(path.c_str(), 65534, 65534) != 0) Fail("chown " + path);
  return std::make_unique<ChangedOwner>();
}

// A forked child plays the failing run while the parent collects its text, exit status and the
// fate of its command. Both use sleeper.pid in the current folder, so a file left by an earlier
// run would mislead them.
UnexpectedEnding EndUnexpectedlyWhileACommandRuns() {
  int out[2];
  if (pipe(out) != 0) Fail("pipe");
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    System system(0, nullptr);
    // Exit status 2 means the response file was not made, 3 that the unexpected ending did not end
    // the process. _exit skips the exit handlers and stdio buffers inherited from the parent.
    if (!system.files().CreateOutputFile("VELM.RSP").ok()) _exit(2);
    // A compile that leaves a process of its own behind in its group.
    system.commands().StartCommand("sleep 60 & echo $! >sleeper.pid; wait", {});
    while (test_support::ReadFile("sleeper.pid").value_or("").empty()) usleep(10000);
    // The part fails in the middle of a lookup.
    system_calls.stat = [](const char*, struct stat*) -> int { throw std::bad_alloc(); };
    try {
      system.files().FindEntry("main.c");
    } catch (const std::bad_alloc&) {
      system.EndUnexpectedly([&] { system.console().WriteText(" Out of memory.\r\n"); });
    }
    _exit(3);
  }
  // While the parent holds the write end, read never reports the end of the output.
  close(out[1]);
  UnexpectedEnding ended;
  char chunk[256];
  for (ssize_t got; (got = read(out[0], chunk, sizeof chunk)) > 0;) {
    ended.said.append(chunk, static_cast<std::size_t>(got));
  }
  close(out[0]);
  // Waiting comes after reading: a child blocked on a full pipe would never exit.
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) ended.status = WEXITSTATUS(status);
  // A missing file becomes 0, which the check below turns away, since kill with 0 addresses the
  // caller's own process group.
  const pid_t sleeper = std::stoi(test_support::ReadFile("sleeper.pid").value_or("0"));
  // Signal 0 only asks whether the process exists. An error other than ESRCH, such as EPERM, still
  // means it does.
  ended.command_outlived_it = sleeper > 0 && (kill(sleeper, 0) == 0 || errno != ESRCH);
  return ended;
}

namespace {

// A lock of the whole file on a descriptor of its own, as a run takes it.
class FileLock final : public HeldByAnotherRun {
 public:
  explicit FileLock(const std::string& path)
      : fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)) {
    // flock belongs to the open file, not the process, so this lock also shuts out another open of
    // the same path in this process. It waits until the lock is free.
    if (fd_ < 0 || flock(fd_, LOCK_EX) != 0) Fail("lock " + path);
  }
  ~FileLock() override { close(fd_); }
  // A copy would close the descriptor twice.
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<HeldByAnotherRun> HoldAsAnotherRun(const std::string& path) {
  return std::make_unique<FileLock>(path);
}

}  // namespace velm::platform_test
