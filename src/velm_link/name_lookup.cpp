#include "velm_link/name_lookup.h"

#include "platform/host.h"

namespace velm::link {

std::optional<std::string> FindExisting(const std::string& name) {
  if (name.empty()) return std::nullopt;
  return host::FindExisting(name);
}

std::string OutputName(const std::string& name) {
  if (std::optional<std::string> existing = FindExisting(name)) return *existing;
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return name;
  const std::optional<std::string> directory = FindExisting(name.substr(0, slash + 1));
  if (!directory) return name;
  std::string path = *directory;
  if (path.back() != '/') path += '/';
  return path + name.substr(slash + 1);
}

}  // namespace velm::link
