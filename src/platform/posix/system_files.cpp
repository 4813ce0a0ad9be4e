#include "platform/parts/system_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/parts/piece_reading.h"
#include "platform/posix/file_identity.h"
#include "platform/posix/find_entry.h"
#include "platform/posix/system_calls.h"

namespace velm {

namespace {

// O_NONBLOCK: should a FIFO stand under the name (or have replaced the file
// since it was looked up), the open must not wait for a writer; the fstat
// that follows refuses it.
int OpenForReading(const std::string& path) {
  return system_calls.open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
}

ReadCall ReadFrom(int fd) {
  return [fd](char* buffer, std::size_t count) -> std::int64_t {
    for (;;) {
      const ssize_t got = system_calls.read(fd, buffer, count);
      if (got >= 0 || errno != EINTR) return got;
    }
  };
}

// The file at a location read in pieces to the size it had when it was
// opened; anything but a regular file is never opened.
FileRead ReadLocated(const Resolution& location, const FilePieces& take) {
  FileRead file;
  file.error = location.failure != 0 ? location.failure : ENOENT;
  if (!location.entry) {
    if (location.failure != 0) {
      file.status = FileRead::Status::kLookupFailed;
      file.failure = std::strerror(location.failure);
    }
    return file;
  }
  const ResolvedEntry& entry = *location.entry;
  file.status = FileRead::Status::kNotRegular;
  file.error = S_ISDIR(entry.mode) ? EISDIR : EINVAL;
  if (!S_ISREG(entry.mode)) return file;
  const int fd = OpenForReading(entry.path);
  file.status = FileRead::Status::kUnreadable;
  file.error = errno;
  if (fd < 0) return file;
  struct stat status {};
  // NOLINTNEXTLINE(bugprone-branch-clone): a failed fstat and a failed read both tell errno
  if (system_calls.fstat(fd, &status) != 0) {
    file.error = errno;
  } else if (!S_ISREG(status.st_mode)) {
    file.status = FileRead::Status::kNotRegular;
    file.error = EINVAL;
  } else if (ReadPieces(static_cast<std::uint64_t>(status.st_size), ReadFrom(fd), take)) {
    file.status = FileRead::Status::kRead;
    file.error = 0;
  } else {
    file.error = errno;
  }
  if (system_calls.close(fd) != 0 && file.status == FileRead::Status::kRead) {
    file.status = FileRead::Status::kUnreadable;
    file.error = errno;
  }
  return file;
}

// The script, read at a position of its own. Each read goes straight into
// the caller's memory: the caller reads in large blocks, so a buffer here
// would only add a copy.
class ScriptInput final : public InputFile {
 public:
  explicit ScriptInput(int fd) : fd_(fd) {}
  ~ScriptInput() override { system_calls.close(fd_); }
  ScriptInput(const ScriptInput&) = delete;
  ScriptInput& operator=(const ScriptInput&) = delete;

  int Read(char* buffer, int count) override {
    return ReadUpTo(buffer, count, [this](char* into, std::size_t wanted) -> std::int64_t {
      for (;;) {
        const ssize_t got = system_calls.pread(fd_, into, wanted, position_);
        if (got > 0) position_ += got;
        if (got >= 0 || errno != EINTR) return got;
      }
    });
  }

 private:
  int fd_;
  off_t position_ = 0;
};

}  // namespace

struct SystemFiles::State {
  // What the lookups keep: the letter-case fallback's listings, kept for the
  // whole run, and stats taken ahead, kept until anything changes.
  LookupMemory lookups;
};

SystemFiles::SystemFiles(std::function<void()> before_wait)
    : state_(std::make_unique<State>()), before_wait_(std::move(before_wait)) {}

SystemFiles::~SystemFiles() = default;

FileLookup SystemFiles::FindEntry(const std::string& name) {
  return FindEntryOnDisk(name, state_->lookups);
}

void SystemFiles::LookAhead(std::span<const std::string_view> names) {
  if (!EntriesAhead<ExaminedEntry>::Worth(names.size())) return;
  state_->lookups.ahead.LookUp(names, ExamineAsWritten);
}

std::optional<std::string> SystemFiles::RealPath(const std::string& name) {
  Resolution location = ResolveName(name, state_->lookups);
  if (!location.entry) return std::nullopt;
  return std::move(location.entry->path);
}

FileRead SystemFiles::ReadFile(const std::string& name, const FilePieces& take) {
  FileRead file = ReadLocated(ResolveName(name, state_->lookups), take);
  if (file.status != FileRead::Status::kRead && file.failure.empty()) {
    file.failure = std::strerror(file.error);
  }
  return file;
}

std::optional<OwnFileBytes> SystemFiles::ReadOwnFile(const std::string& name,
                                                     std::string_view first_bytes) {
  if (name.find('\0') != std::string::npos) return std::nullopt;
  const int fd = OpenForReading(name);
  if (fd < 0) return std::nullopt;
  std::optional<OwnFileBytes> file;
  struct stat status {};
  if (system_calls.fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    file = ReadOwnBytes(static_cast<std::uint64_t>(status.st_size), first_bytes, ReadFrom(fd));
  }
  system_calls.close(fd);
  return file;
}

std::unique_ptr<InputFile> SystemFiles::OpenInputFile(const std::string& name) {
  input_identity_.reset();
  const Resolution location = ResolveName(name, state_->lookups);
  // A device or FIFO is not even opened: some act on open, and one never
  // ends or never holds still.
  if (!location.entry || !S_ISREG(location.entry->mode)) return nullptr;
  const int fd = OpenForReading(location.entry->path);
  if (fd < 0) return nullptr;
  struct stat status {};
  if (system_calls.fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    system_calls.close(fd);
    return nullptr;
  }
  input_identity_ = IdentityOf(status);
  return std::make_unique<ScriptInput>(fd);
}

std::string SystemFiles::CurrentDirectory() {
  std::string path(256, '\0');
  while (system_calls.getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    path.resize(path.size() * 2);
  }
  path.resize(path.find('\0'));
  return path;
}

void SystemFiles::FilesChanged() { state_->lookups.DiskChanged(); }

}  // namespace velm
