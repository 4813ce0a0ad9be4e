#include "platform/posix/process_table.h"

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

// The fields of a line of /proc after the name, from the state on: the
// state is the first, the group the third, the start time the twentieth.
constexpr int kGroupField = 3;
constexpr int kStartField = 20;

template <typename Number>
bool ParseNumber(std::string_view text, Number& number) {
  return std::from_chars(text.data(), text.data() + text.size(), number).ec == std::errc();
}

}  // namespace

std::optional<ProcessEntry> ReadProcessEntry(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = system_calls.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  char line[1024];
  ssize_t got = 0;
  do {
    got = system_calls.read(fd, line, sizeof line);
  } while (got < 0 && errno == EINTR);
  system_calls.close(fd);
  if (got <= 0) return std::nullopt;
  // "PID (NAME) STATE ...": the name may hold any byte, so the fields are
  // sought after its last ')'.
  std::string_view text(line, static_cast<std::size_t>(got));
  const std::size_t close = text.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  text.remove_prefix(close + 1);
  ProcessEntry entry;
  for (int field = 1; field <= kStartField; ++field) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    const std::string_view value = text.substr(0, text.find(' '));
    if (field == 1) entry.state = value.front();
    if (field == kGroupField && !ParseNumber(value, entry.group)) return std::nullopt;
    if (field == kStartField && !ParseNumber(value, entry.start)) return std::nullopt;
    text.remove_prefix(value.size());
  }
  return entry;
}

bool HasControllingTerminal() {
  const int fd = system_calls.open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return false;
  system_calls.close(fd);
  return true;
}

std::vector<pid_t> StoppedGroups(std::span<const pid_t> groups) {
  std::vector<pid_t> stopped;
  DIR* processes = system_calls.opendir("/proc");
  if (processes == nullptr) return stopped;
  while (const dirent* entry = system_calls.readdir(processes)) {
    pid_t pid = 0;
    const std::string_view name = entry->d_name;
    if (name.find_first_not_of("0123456789") != std::string_view::npos || !ParseNumber(name, pid)) {
      continue;
    }
    const std::optional<ProcessEntry> process = ReadProcessEntry(pid);
    if (!process || process->state != 'T') continue;
    if (std::find(groups.begin(), groups.end(), process->group) != groups.end() &&
        std::find(stopped.begin(), stopped.end(), process->group) == stopped.end()) {
      stopped.push_back(process->group);
    }
  }
  system_calls.closedir(processes);
  return stopped;
}

}  // namespace velm
