#include "platform/posix/stopped_groups.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>
#include <string_view>

#include "platform/posix/system_calls.h"

namespace velm {

namespace {

// The state and the process group of a process, from its line in /proc
// ("PID (NAME) STATE PARENT GROUP ..."; the name may hold any byte, so the
// fields are sought after its last ')'); false when it cannot be read.
bool StateAndGroup(std::string_view pid, char& state, pid_t& group) {
  const std::string path = "/proc/" + std::string(pid) + "/stat";
  const int fd = systemCalls.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  char line[512];
  ssize_t got = 0;
  do {
    got = systemCalls.read(fd, line, sizeof line - 1);
  } while (got < 0 && errno == EINTR);
  systemCalls.close(fd);
  if (got <= 0) return false;
  const std::string_view text(line, static_cast<std::size_t>(got));
  const std::size_t close = text.rfind(')');
  if (close == std::string_view::npos || close + 2 >= text.size()) return false;
  state = text[close + 2];
  // Past the state and the parent.
  std::size_t at = text.find(' ', close + 4);
  if (at == std::string_view::npos) return false;
  const std::string_view rest = text.substr(at + 1);
  return std::from_chars(rest.data(), rest.data() + rest.size(), group).ec == std::errc();
}

}  // namespace

bool HasControllingTerminal() {
  const int fd = systemCalls.open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return false;
  systemCalls.close(fd);
  return true;
}

std::vector<pid_t> StoppedGroups(std::span<const pid_t> groups) {
  std::vector<pid_t> stopped;
  DIR* processes = systemCalls.opendir("/proc");
  if (processes == nullptr) return stopped;
  while (const dirent* entry = systemCalls.readdir(processes)) {
    const std::string_view pid = entry->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string_view::npos) continue;
    char state = 0;
    pid_t group = 0;
    if (!StateAndGroup(pid, state, group) || state != 'T') continue;
    if (std::find(groups.begin(), groups.end(), group) != groups.end() &&
        std::find(stopped.begin(), stopped.end(), group) == stopped.end()) {
      stopped.push_back(group);
    }
  }
  systemCalls.closedir(processes);
  return stopped;
}

}  // namespace velm
