#include "platform/parts/file_replacement.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/posix/output_cleanup.h"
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

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  struct stat existing {};
  if (systemCalls.lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) return false;
  // No signal may end velm between the new file's creation and its rename
  // or removal, and a file-size limit fails the write instead of ending it.
  SignalBlock block(kOutputCleanupSignals);
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &previous);

  bool replaced = false;
  const std::string temporary = TemporaryName(path);
  const int fd = systemCalls.open(temporary.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0) {
    const bool written = WriteAll(fd, bytes) == 0;
    const bool closed = systemCalls.close(fd) == 0;
    replaced = written && closed && systemCalls.rename(temporary.c_str(), path.c_str()) == 0;
    if (!replaced) systemCalls.unlink(temporary.c_str());
  }
  sigaction(SIGXFSZ, &previous, nullptr);
  return replaced;
}

}  // namespace velm
