/*
 * Notes a command's output paths and the state of the first one, then unlinks them all if that
 * state has changed since. The constructor does the copying and allocating, so RemoveIfChanged
 * only has to stat, compare and unlink, which a signal handler may do.
 */
#include "platform/parts/written_files.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/posix/system_calls.h"

namespace velm {

namespace {

struct FileState {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  bool operator==(const FileState& other) const {
    if (exists != other.exists) return false;
    return !exists ||
           (device == other.device && inode == other.inode && size == other.size &&
            modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec);
  }
};

// Async-signal-safe: stat only.
FileState StateOf(const char* path) {
  struct stat status {};
  if (system_calls.stat(path, &status) != 0) return {};
  return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

}  // namespace

// Made before the command starts and read, never changed, by a signal
// handler while it runs.
struct WrittenFiles::Noted {
  std::vector<std::string> paths;
  FileState first;
};

WrittenFiles::WrittenFiles(const CommandOutputs& outputs) : noted_(std::make_unique<Noted>()) {
  for (const std::string& path : outputs) {
    // C calls end a path at its first NUL, so such a name would reach unlink cut short and could
    // remove another file.
    if (!path.empty() && path.find('\0') == std::string::npos) noted_->paths.push_back(path);
  }
  if (!noted_->paths.empty()) noted_->first = StateOf(noted_->paths.front().c_str());
}

WrittenFiles::~WrittenFiles() = default;

void WrittenFiles::RemoveIfChanged() const {
  // The first path decides for all: if it is absent both times, or keeps its inode, size and time,
  // nothing is removed.
  if (noted_->paths.empty() || StateOf(noted_->paths.front().c_str()) == noted_->first) return;
  for (const std::string& path : noted_->paths) system_calls.unlink(path.c_str());
}

}  // namespace velm
