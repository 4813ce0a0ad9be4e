#include "platform/parts/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/parts/write_refusals.h"
#include "platform/posix/output_cleanup.h"
#include "platform/posix/scoped_signal_action.h"
#include "platform/posix/signal_block.h"
#include "platform/posix/system_calls.h"
#include "platform/posix/write_all.h"

namespace velm {

namespace {

// As many links as the system follows in one name before it gives ELOOP.
constexpr int kMostLinks = 40;

FileWrite SystemFailure(int error) { return FileWrite::Failed(std::strerror(error)); }

std::string DirectoryOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The start of the names of velm's temporaries beside path: ".NAME.velm-";
// the process id and a count follow.
std::string TemporaryPrefix(const std::string& path) {
  const std::string directory = DirectoryOf(path);
  return directory + "." + path.substr(directory.size()) + ".velm-";
}

std::string TemporaryName(const std::string& path) {
  // Of the process: no two writes of the run may draw the same name.
  static std::atomic<int> counter{0};
  return TemporaryPrefix(path) + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// Whether velm may follow the link at path as the system follows one: in a
// folder anyone may write to (sticky, as /tmp) only a link of velm's user
// or of the folder's owner, so that a link another user planted there
// cannot send the write to a file of this user's elsewhere.
bool MayFollow(const std::string& path, const struct stat& link) {
  if (link.st_uid == geteuid()) return true;
  const std::string directory = DirectoryOf(path);
  struct stat folder {};
  if (system_calls.stat(directory.empty() ? "." : directory.c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == folder.st_uid;
}

// The file a name stands for once every symbolic link on it is followed; a
// link that leads nowhere gives the name it leads to, which the write then
// makes. Why not, when the links cannot be followed.
FileWrite FollowLinks(std::string& path) {
  for (int followed = 0; followed <= kMostLinks; ++followed) {
    struct stat entry {};
    if (system_calls.lstat(path.c_str(), &entry) != 0) {
      return errno == ENOENT ? FileWrite{} : SystemFailure(errno);
    }
    if (!S_ISLNK(entry.st_mode)) return {};
    if (!MayFollow(path, entry)) return FileWrite::Failed(kBelongsToAnotherUser);
    std::string target(static_cast<std::size_t>(entry.st_size > 0 ? entry.st_size : 255) + 1, '\0');
    const ssize_t length = system_calls.readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return SystemFailure(errno);
    // A link that grew since it was looked at is read again.
    if (static_cast<std::size_t>(length) == target.size()) continue;
    target.resize(static_cast<std::size_t>(length));
    if (target.front() != '/') target.insert(0, DirectoryOf(path));
    path = std::move(target);
  }
  return SystemFailure(ELOOP);
}

std::vector<int> SignalsButFileSize() {
  std::vector<int> signals;
  for (const int signal : kOutputCleanupSignals) {
    if (signal != SIGXFSZ) signals.push_back(signal);
  }
  return signals;
}

// Where the system has no unnamed files, a run that was ended while it
// wrote one leaves its temporary behind: the temporaries beside path of
// runs whose process has ended are removed.
void RemoveTemporariesOfEndedRuns(const std::string& path) {
  const std::string prefix = TemporaryPrefix(path);
  const std::string directory = DirectoryOf(path);
  const std::string_view start = std::string_view(prefix).substr(directory.size());
  DIR* stream = system_calls.opendir(directory.empty() ? "." : directory.c_str());
  if (stream == nullptr) return;
  std::vector<std::string> ended;
  while (const dirent* entry = system_calls.readdir(stream)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(start)) continue;
    const std::string_view rest = name.substr(start.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (error != std::errc() || end == rest.data() || *end != '-' || pid <= 0) continue;
    if (system_calls.kill(pid, 0) != 0 && errno == ESRCH)
      ended.push_back(directory + std::string(name));
  }
  system_calls.closedir(stream);
  for (const std::string& name : ended) system_calls.unlink(name.c_str());
}

// The permission bits of the file replaced, whatever the umask made of
// them at the creation; a new file keeps what the umask left. 0, or the
// error.
int KeepMode(int fd, std::optional<mode_t> kept) {
  if (!kept || system_calls.fchmod(fd, *kept) == 0) return 0;
  return errno;
}

// The bytes in a file no name leads to (O_TMPFILE), given the temporary's
// name only once it is whole: a run that is ended meanwhile leaves nothing
// behind. -1 with errno EOPNOTSUPP where the file system has no such files.
int WriteUnnamed(const std::string& directory, const std::string& temporary,
                 std::optional<mode_t> kept, std::string_view bytes) {
  const int fd = system_calls.open(directory.empty() ? "." : directory.c_str(),
                                   O_TMPFILE | O_WRONLY | O_CLOEXEC, kept.value_or(0666));
  if (fd < 0) {
    if (errno == EISDIR || errno == EINVAL) errno = EOPNOTSUPP;
    return -1;
  }
  int error = KeepMode(fd, kept);
  if (error == 0) error = WriteAll(fd, bytes);
  if (error == 0) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (system_calls.linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(),
                            AT_SYMLINK_FOLLOW) != 0) {
      // Without /proc the file cannot be named: the named way is taken.
      error = errno == ENOENT ? EOPNOTSUPP : errno;
    }
  }
  if (system_calls.close(fd) != 0 && error == 0) {
    error = errno;
    system_calls.unlink(temporary.c_str());
  }
  errno = error;
  return error == 0 ? 0 : -1;
}

// The bytes in a file of the temporary's name, made for them.
int WriteNamed(const std::string& temporary, std::optional<mode_t> kept, std::string_view bytes) {
  const int fd = system_calls.open(
      temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kept.value_or(0666));
  if (fd < 0) return -1;
  int error = KeepMode(fd, kept);
  if (error == 0) error = WriteAll(fd, bytes);
  if (system_calls.close(fd) != 0 && error == 0) error = errno;
  if (error != 0) system_calls.unlink(temporary.c_str());
  errno = error;
  return error == 0 ? 0 : -1;
}

}  // namespace

FileWrite ReplaceFileAtomically(const std::string& name, std::string_view bytes,
                                Files::LinkAtName link) {
  std::string path = name;
  if (link == Files::LinkAtName::kFollowed) {
    if (FileWrite followed = FollowLinks(path); !followed.ok()) return followed;
  }
  struct stat existing {};
  const bool exists = system_calls.lstat(path.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    return FileWrite::Failed(S_ISLNK(existing.st_mode) ? kIsSymbolicLink : kIsNotRegularFile);
  }
  // The file velm replaces keeps its permission bits (a private one stays
  // private, from its first byte on).
  const std::optional<mode_t> kept =
      exists ? std::optional<mode_t>(existing.st_mode & 07777) : std::nullopt;

  // A file-size limit fails the write instead of ending velm. Ignored, not
  // blocked: a blocked SIGXFSZ would wait, and end velm once let through.
  const ScopedSignalAction ignored(SIGXFSZ, SIG_IGN);
  // No other signal may end velm between the temporary's naming and its
  // rename or removal.
  const SignalBlock block(SignalsButFileSize());
  const std::string temporary = TemporaryName(path);
  int written = WriteUnnamed(DirectoryOf(path), temporary, kept, bytes);
  if (written != 0 && errno == EOPNOTSUPP) {
    RemoveTemporariesOfEndedRuns(path);
    written = WriteNamed(temporary, kept, bytes);
  }
  if (written != 0) return SystemFailure(errno);
  if (system_calls.rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    system_calls.unlink(temporary.c_str());
    return SystemFailure(error);
  }
  return {};
}

}  // namespace velm
