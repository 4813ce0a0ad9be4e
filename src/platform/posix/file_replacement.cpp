#include "platform/parts/file_replacement.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/parts/write_refusals.h"
#include "platform/posix/output_cleanup.h"
#include "platform/posix/scoped_signal_action.h"
#include "platform/posix/signal_block.h"
#include "platform/posix/system_calls.h"
#include "platform/posix/write_all.h"

namespace velm {

namespace {

// A name of its own beside path, for the new file: ".NAME.velm-PID-N".
std::string TemporaryName(const std::string& path) {
  static std::atomic<int> counter{0};
  const std::string::size_type slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return directory + "." + name + ".velm-" + std::to_string(getpid()) + "-" +
         std::to_string(counter++);
}

std::vector<int> SignalsButFileSize() {
  std::vector<int> signals;
  for (const int signal : kOutputCleanupSignals) {
    if (signal != SIGXFSZ) signals.push_back(signal);
  }
  return signals;
}

}  // namespace

FileWrite ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  struct stat existing {};
  if (systemCalls.lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    return FileWrite::Failed(S_ISLNK(existing.st_mode) ? kIsSymbolicLink : kIsNotRegularFile);
  }
  // A file-size limit fails the write instead of ending velm. Ignored, not
  // blocked: a blocked SIGXFSZ would wait, and end velm once let through.
  const ScopedSignalAction ignored(SIGXFSZ, SIG_IGN);
  // No other signal may end velm between the new file's creation and its
  // rename or removal.
  const SignalBlock block(SignalsButFileSize());

  int error = 0;
  const std::string temporary = TemporaryName(path);
  const int fd = systemCalls.open(temporary.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno;
  } else {
    error = WriteAll(fd, bytes);
    if (systemCalls.close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && systemCalls.rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) systemCalls.unlink(temporary.c_str());
  }
  if (error != 0) return FileWrite::Failed(std::strerror(error));
  return {};
}

}  // namespace velm
