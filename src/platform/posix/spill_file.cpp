#include "platform/parts/spill_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "platform/posix/system_calls.h"

namespace velm {

namespace {

// The folders a spill may use, in turn.
constexpr const char* kFolders[] = {".", "/tmp"};

// A file no name leads to. O_TMPFILE makes none at all; where the file
// system cannot, a name of its own is made and removed at once.
int OpenUnnamed(const char* directory) {
  const int fd = system_calls.open(directory, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  // Of the process: no two spills of the run may draw the same name.
  static std::atomic<int> counter{0};
  const std::string name = std::string(directory) + "/.velm-output-" + std::to_string(getpid()) +
                           "-" + std::to_string(counter++);
  const int named =
      system_calls.open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (named >= 0) system_calls.unlink(name.c_str());
  return named;
}

}  // namespace

bool SpillFile::OpenNext() {
  while (next_folder_ < std::size(kFolders)) {
    const int fd = OpenUnnamed(kFolders[next_folder_++]);
    if (fd >= 0) {
      parts_.push_back(Part{fd});
      return true;
    }
  }
  return false;
}

std::size_t SpillFile::WriteToLast(std::string_view bytes) {
  Part& part = parts_.back();
  const int fd = static_cast<int>(part.handle);
  std::size_t kept = 0;
  while (kept < bytes.size()) {
    const ssize_t written = system_calls.write(fd, bytes.data() + kept, bytes.size() - kept);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    kept += static_cast<std::size_t>(written);
  }
  part.size += kept;
  return kept;
}

std::int64_t SpillFile::ReadPart(const Part& part, std::uint64_t offset, char* buffer,
                                 std::size_t count) {
  for (;;) {
    const ssize_t got = system_calls.pread(static_cast<int>(part.handle), buffer, count,
                                           static_cast<off_t>(offset));
    if (got >= 0 || errno != EINTR) return got;
  }
}

void SpillFile::Close(const Part& part) { system_calls.close(static_cast<int>(part.handle)); }

}  // namespace velm
