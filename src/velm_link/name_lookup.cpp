#include "velm_link/name_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string_view>

namespace velm::link {
namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

bool HasEntry(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The entry of `directory` that `component` names: itself when it exists,
// else the first case-insensitive match in byte order, else itself.
std::string MatchComponent(const std::string& directory, const std::string& component) {
  if (HasEntry(directory + component)) return component;
  DIR* stream = opendir(directory.empty() ? "." : directory.c_str());
  if (stream == nullptr) return component;
  std::string best;
  while (const dirent* entry = readdir(stream)) {
    const std::string_view candidate = entry->d_name;
    // std::string orders by unsigned byte value.
    if (EqualIgnoringAsciiCase(candidate, component) &&
        (best.empty() || candidate < best)) {
      best = candidate;
    }
  }
  closedir(stream);
  return best.empty() ? component : best;
}

std::string MatchEachComponent(const std::string& name) {
  std::string resolved;
  std::size_t pos = 0;
  while (pos <= name.size()) {
    const std::size_t slash = std::min(name.find('/', pos), name.size());
    const std::string component = name.substr(pos, slash - pos);
    if (component.empty() || component == "." || component == "..") {
      resolved += component;
    } else {
      resolved += MatchComponent(resolved, component);
    }
    if (slash < name.size()) resolved += '/';
    pos = slash + 1;
  }
  return resolved;
}

}  // namespace

std::optional<std::string> FindExisting(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (Exists(name)) return name;
  std::string resolved = MatchEachComponent(name);
  if (Exists(resolved)) return resolved;
  return std::nullopt;
}

std::string OutputName(const std::string& name) {
  if (std::optional<std::string> existing = FindExisting(name)) return *existing;
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return name;
  const std::optional<std::string> directory = FindExisting(name.substr(0, slash + 1));
  return directory ? *directory + name.substr(slash + 1) : name;
}

}  // namespace velm::link
