#include "platform/parts/argument_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/posix/output_cleanup.h"
#include "platform/posix/scoped_signal_action.h"
#include "platform/posix/signal_block.h"
#include "platform/posix/system_calls.h"
#include "platform/posix/write_all.h"

namespace velm {

namespace {

// Each name is drawn at random: one taken already, by chance or planted,
// costs another draw, and a few draws always find a free one.
constexpr int kCreateAttempts = 16;

std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

std::string RandomName() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device source;
  std::string name = "velm-link-";
  for (int i = 0; i < 4; ++i) {
    const unsigned drawn = source();
    for (int shift = 0; shift < 32; shift += 8) name += kDigits[(drawn >> shift) & 0xF];
  }
  return name;
}

// O_EXCL makes a new file or fails: no entry under the name, a symbolic
// link included, is ever opened.
int CreateExclusively(const std::string& path) {
  return system_calls.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           0600);
}

}  // namespace

std::unique_ptr<SystemArgumentFile> SystemArgumentFile::Create(std::string_view bytes,
                                                               std::string& failure) {
  const std::string folder = TemporaryFolder();
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  int fd = -1;
  std::string path;
  {
    // Held back until the cleanup stands for the new file, so no signal can
    // leave it behind.
    SignalBlock block(kOutputCleanupSignals);
    errno = EEXIST;
    for (int attempt = 0; attempt < kCreateAttempts && fd < 0 && errno == EEXIST; ++attempt) {
      path = prefix + RandomName();
      if (!FitsOutputCleanup(path)) {
        errno = ENAMETOOLONG;
        break;
      }
      fd = CreateExclusively(path);
    }
    struct stat created {};
    if (fd >= 0 && system_calls.fstat(fd, &created) != 0) {
      const int error = errno;
      system_calls.close(fd);
      system_calls.unlink(path.c_str());
      errno = error;
      fd = -1;
    }
    if (fd < 0) {
      failure = folder + ": " + std::strerror(errno);
      return nullptr;
    }
    ArmOutputCleanup(path, created.st_dev, created.st_ino);
  }
  std::unique_ptr<SystemArgumentFile> file(new SystemArgumentFile(path));
  // A file-size limit must fail the write rather than end the process.
  const ScopedSignalAction ignored(SIGXFSZ, SIG_IGN);
  int error = WriteAll(fd, bytes);
  if (system_calls.close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    failure = folder + ": " + std::strerror(error);
    return nullptr;
  }
  return file;
}

SystemArgumentFile::~SystemArgumentFile() { RemoveArmedOutput(); }

}  // namespace velm
