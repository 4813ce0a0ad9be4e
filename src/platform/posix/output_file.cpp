#include "platform/parts/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/parts/write_refusals.h"
#include "platform/posix/file_identity.h"
#include "platform/posix/output_cleanup.h"
#include "platform/posix/scoped_signal_action.h"
#include "platform/posix/signal_block.h"
#include "platform/posix/system_calls.h"
#include "platform/posix/write_all.h"

namespace velm {

namespace {

// Another run deletes its file when its link is done, and a run that opened
// the name a moment before then holds a file no name leads to; it opens the
// name again. Each retry needs another run to delete a file just then, so a
// few suffice.
constexpr int kOpenAttempts = 8;

void CloseQuietly(int& fd) {
  if (fd < 0) return;
  system_calls.close(fd);
  fd = -1;
}

enum class Opening { kLocked, kRefused, kNameMoved };

FileWrite SystemFailure(int error) { return FileWrite::Failed(std::strerror(error)); }

// Why an entry that stands at the name is not ours to write; none when it
// may be.
std::optional<std::string> RefusalOf(const struct stat& entry, std::optional<FileIdentity> input) {
  if (S_ISLNK(entry.st_mode)) return kIsSymbolicLink;
  if (!S_ISREG(entry.st_mode)) return kIsNotRegularFile;
  if (IdentityOf(entry) == input) return kIsScriptFile;
  // In a folder others may write (a sticky one, say), a file someone else
  // made under the name is theirs: velm never opens it for writing.
  if (entry.st_uid != geteuid()) return kBelongsToAnotherUser;
  // A second name may lead to a file velm must not empty.
  if (entry.st_nlink > 1) return std::strerror(EMLINK);
  return std::nullopt;
}

// Takes the signal off the pending ones, without waiting when none is.
void TakePending(int signal) {
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  const timespec no_wait{};
  sigtimedwait(&only, nullptr, &no_wait);
}

// Removes the entry at path if it is still the file created.
void RemoveIfStill(const std::string& path, const FileIdentity& created) {
  struct stat named {};
  if (system_calls.lstat(path.c_str(), &named) == 0 && IdentityOf(named) == created) {
    system_calls.unlink(path.c_str());
  }
}

}  // namespace

struct OutputFile::State {
  int fd = -1;          // for the writes, until Close
  int lock_fd = -1;     // holds the lock until the file is deleted
  bool armed = false;   // the cleanup stands for this file
  std::string pending;  // written at the close, in one call

  // Opens the name and locks what it opened, as OpenLocked does, trying
  // again while other runs delete and make files under it; on success fd
  // is open. A name the cleanup on a signal could not hold is refused.
  FileWrite Open(const std::string& path, std::optional<FileIdentity> input, FileIdentity& locked,
                 bool& empty);
  // Opens the name and locks what it opened, changing nothing in the file;
  // on kLocked, fd is open, locked names the file and empty tells whether
  // it holds no bytes; on kRefused, why tells why.
  Opening OpenLocked(const std::string& path, std::optional<FileIdentity> input,
                     FileIdentity& locked, bool& empty, std::string& why);
  // 0, or the error of the write that failed.
  int WritePending();
};

OutputFile::OutputFile() : state_(std::make_unique<State>()) {}

OutputFile::~OutputFile() { Discard(); }

FileWrite OutputFile::Create(const std::string& path, std::optional<FileIdentity> input) {
  Discard();
  // Held back until the cleanup is armed, so no signal can leave the new
  // file behind.
  SignalBlock block(kOutputCleanupSignals);
  FileIdentity locked;
  bool empty = false;
  if (FileWrite opened = state_->Open(path, input, locked, empty); !opened.ok()) return opened;

  ArmOutputCleanup(path, static_cast<dev_t>(locked.volume), static_cast<ino_t>(locked.index));
  state_->armed = true;
  state_->lock_fd = system_calls.dup(state_->fd);
  // Emptying a file makes some file systems (ext4) write it to the disk at
  // its close, a wait longer than the whole of a no-op run: a new file is
  // empty already.
  if (state_->lock_fd < 0 || (!empty && system_calls.ftruncate(state_->fd, 0) != 0)) {
    const int error = errno;
    Discard();
    return SystemFailure(error);
  }
  return {};
}

FileWrite OutputFile::WriteAndRemove(const std::string& path, std::string_view bytes,
                                     std::optional<FileIdentity> input) {
  Discard();
  // The file lives only while this runs, which waits on nothing slow: the
  // signals that would have to delete it are held back instead of handled,
  // and one that came meanwhile acts once the file is gone.
  SignalBlock block(kOutputCleanupSignals);
  FileIdentity locked;
  bool empty = false;
  if (FileWrite opened = state_->Open(path, input, locked, empty); !opened.ok()) return opened;
  int error = !empty && system_calls.ftruncate(state_->fd, 0) != 0 ? errno : 0;
  if (error == 0) error = WriteAll(state_->fd, bytes);
  // SIGXFSZ is held back too: a write past the file-size limit fails with
  // EFBIG and leaves the signal pending, taken here so that it never ends
  // velm.
  if (error == EFBIG) TakePending(SIGXFSZ);
  // Removed while the writing descriptor still holds the lock, so that no
  // other run can have taken the file over by then.
  RemoveIfStill(path, locked);
  if (system_calls.close(state_->fd) != 0 && error == 0) error = errno;
  state_->fd = -1;
  return error == 0 ? FileWrite{} : SystemFailure(error);
}

FileWrite OutputFile::State::Open(const std::string& path, std::optional<FileIdentity> input,
                                  FileIdentity& locked, bool& empty) {
  if (path.empty()) return SystemFailure(ENOENT);
  if (!FitsOutputCleanup(path)) return SystemFailure(ENAMETOOLONG);
  Opening opening = Opening::kNameMoved;
  std::string why;
  for (int attempt = 0; attempt < kOpenAttempts && opening == Opening::kNameMoved; ++attempt) {
    opening = OpenLocked(path, input, locked, empty, why);
  }
  // Runs that keep deleting and making the file under the name.
  if (opening == Opening::kNameMoved) return FileWrite::Failed(kUsedByAnotherRun);
  if (opening == Opening::kRefused) return FileWrite::Failed(why);
  return {};
}

Opening OutputFile::State::OpenLocked(const std::string& path, std::optional<FileIdentity> input,
                                      FileIdentity& locked, bool& empty, std::string& why) {
  // A device or FIFO under the name is not even opened: some act on open.
  // The input file is not opened either: its bytes stay as they are.
  struct stat existing {};
  if (system_calls.lstat(path.c_str(), &existing) == 0) {
    if (std::optional<std::string> refusal = RefusalOf(existing, input)) {
      why = std::move(*refusal);
      return Opening::kRefused;
    }
  }
  // No O_TRUNC: the entry is checked before anything in it changes.
  // O_NONBLOCK keeps a FIFO under the name from hanging the open.
  int file = system_calls.open(
      path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (file < 0) {
    // A link planted since the look: O_NOFOLLOW refuses it.
    why = errno == ELOOP ? kIsSymbolicLink : std::strerror(errno);
    return Opening::kRefused;
  }
  struct stat opened {};
  if (system_calls.fstat(file, &opened) != 0) {
    why = std::strerror(errno);
    CloseQuietly(file);
    return Opening::kRefused;
  }
  if (std::optional<std::string> refusal = RefusalOf(opened, input)) {
    why = std::move(*refusal);
    CloseQuietly(file);
    return Opening::kRefused;
  }
  // Not waiting: a run that holds the lock holds it through its link.
  if (opened.st_nlink == 0 || system_calls.flock(file, LOCK_EX | LOCK_NB) != 0) {
    const bool deleted_meanwhile = opened.st_nlink == 0;
    why = errno == EWOULDBLOCK ? kUsedByAnotherRun : std::strerror(errno);
    CloseQuietly(file);
    return deleted_meanwhile ? Opening::kNameMoved : Opening::kRefused;
  }
  // The run that held the file may have deleted it between the open and the
  // lock, and a third may have created another under the name since.
  struct stat named {};
  if (system_calls.lstat(path.c_str(), &named) != 0 || IdentityOf(named) != IdentityOf(opened)) {
    CloseQuietly(file);
    return Opening::kNameMoved;
  }
  if (named.st_nlink != 1) {
    why = std::strerror(EMLINK);
    CloseQuietly(file);
    return Opening::kRefused;
  }
  fd = file;
  locked = IdentityOf(opened);
  // Taken after the lock: no other run writes the file now.
  empty = named.st_size == 0;
  return Opening::kLocked;
}

FileWrite OutputFile::Write(std::string_view bytes) {
  if (state_->fd < 0) return SystemFailure(EBADF);
  state_->pending += bytes;
  return {};
}

FileWrite OutputFile::Close() {
  if (state_->fd < 0) return {};
  const int write_error = state_->WritePending();
  const int close_error = system_calls.close(state_->fd) == 0 ? 0 : errno;
  state_->fd = -1;
  if (write_error != 0) return SystemFailure(write_error);
  if (close_error != 0) return SystemFailure(close_error);
  return {};
}

int OutputFile::State::WritePending() {
  // A file-size limit must fail the write rather than end velm: with
  // SIGXFSZ ignored the write reports EFBIG instead. The former action (the
  // output cleanup's) comes back afterwards.
  const ScopedSignalAction ignored(SIGXFSZ, SIG_IGN);
  const int error = WriteAll(fd, pending);
  pending.clear();
  return error;
}

void OutputFile::Delete(const std::string& path) {
  if (state_->armed && path == ArmedOutputPath()) Discard();
}

void OutputFile::Discard() {
  state_->pending.clear();
  CloseQuietly(state_->fd);
  // The file goes while the lock is still held: once it is let go another
  // run may take the file over, and it must not lose it then.
  if (state_->armed) RemoveArmedOutput();
  state_->armed = false;
  CloseQuietly(state_->lock_fd);
}

}  // namespace velm
