#include "platform/parts/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
  systemCalls.close(fd);
  fd = -1;
}

enum class Opening { kLocked, kRefused, kNameMoved };

}  // namespace

struct OutputFile::State {
  int fd = -1;          // for the writes, until Close
  int lockFd = -1;      // holds the lock until the file is deleted
  bool armed = false;   // the cleanup stands for this file
  std::string pending;  // written at the close, in one call

  // Opens the name and locks what it opened, changing nothing in the file;
  // on kLocked, fd is open, locked names the file and empty tells whether
  // it holds no bytes.
  Opening OpenLocked(const std::string& path, std::optional<FileIdentity> input,
                     FileIdentity& locked, bool& empty);
  bool WritePending();
};

OutputFile::OutputFile() : state_(std::make_unique<State>()) {}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Create(const std::string& path, std::optional<FileIdentity> input) {
  Discard();
  if (path.empty() || !FitsOutputCleanup(path)) return false;
  // Held back until the cleanup is armed, so no signal can leave the new
  // file behind.
  SignalBlock block(kOutputCleanupSignals);
  Opening opening = Opening::kNameMoved;
  FileIdentity locked;
  bool empty = false;
  for (int attempt = 0; attempt < kOpenAttempts && opening == Opening::kNameMoved; ++attempt) {
    opening = state_->OpenLocked(path, input, locked, empty);
  }
  if (opening != Opening::kLocked) return false;

  ArmOutputCleanup(path, static_cast<dev_t>(locked.volume), static_cast<ino_t>(locked.index));
  state_->armed = true;
  state_->lockFd = systemCalls.dup(state_->fd);
  // Emptying a file makes some file systems (ext4) write it to the disk at
  // its close, a wait longer than the whole of a no-op run: a new file is
  // empty already.
  if (state_->lockFd < 0 || (!empty && systemCalls.ftruncate(state_->fd, 0) != 0)) {
    Discard();
    return false;
  }
  return true;
}

Opening OutputFile::State::OpenLocked(const std::string& path, std::optional<FileIdentity> input,
                                      FileIdentity& locked, bool& empty) {
  // A device or FIFO under the name is not even opened: some act on open.
  // The input file is not opened either: its bytes stay as they are.
  struct stat existing {};
  if (systemCalls.lstat(path.c_str(), &existing) == 0 &&
      (!S_ISREG(existing.st_mode) || IdentityOf(existing) == input)) {
    return Opening::kRefused;
  }
  // No O_TRUNC: the entry is checked before anything in it changes.
  // O_NONBLOCK keeps a FIFO under the name from hanging the open.
  int file = systemCalls.open(
      path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (file < 0) return Opening::kRefused;
  struct stat opened {};
  if (systemCalls.fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink > 1 ||
      IdentityOf(opened) == input) {
    CloseQuietly(file);
    return Opening::kRefused;
  }
  // Not waiting: a run that holds the lock holds it through its link.
  if (opened.st_nlink == 0 || systemCalls.flock(file, LOCK_EX | LOCK_NB) != 0) {
    const bool deleted_meanwhile = opened.st_nlink == 0;
    CloseQuietly(file);
    return deleted_meanwhile ? Opening::kNameMoved : Opening::kRefused;
  }
  // The run that held the file may have deleted it between the open and the
  // lock, and a third may have created another under the name since.
  struct stat named {};
  if (systemCalls.lstat(path.c_str(), &named) != 0 || IdentityOf(named) != IdentityOf(opened)) {
    CloseQuietly(file);
    return Opening::kNameMoved;
  }
  if (named.st_nlink != 1) {
    CloseQuietly(file);
    return Opening::kRefused;
  }
  fd = file;
  locked = IdentityOf(opened);
  // Taken after the lock: no other run writes the file now.
  empty = named.st_size == 0;
  return Opening::kLocked;
}

bool OutputFile::Write(std::string_view bytes) {
  if (state_->fd < 0) return false;
  state_->pending += bytes;
  return true;
}

bool OutputFile::Close() {
  if (state_->fd < 0) return true;
  const bool written = state_->WritePending();
  const bool closed = systemCalls.close(state_->fd) == 0;
  state_->fd = -1;
  return written && closed;
}

bool OutputFile::State::WritePending() {
  // A file-size limit must fail the write rather than end velm: with
  // SIGXFSZ ignored the write reports EFBIG instead. The former action (the
  // output cleanup's) comes back afterwards.
  const ScopedSignalAction ignored(SIGXFSZ, SIG_IGN);
  const bool written = WriteAll(fd, pending) == 0;
  pending.clear();
  return written;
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
  CloseQuietly(state_->lockFd);
}

}  // namespace velm
