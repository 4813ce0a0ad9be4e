/*
 * Looks names up through Files; OutputName falls back from the whole name to its directory, then
 * to the name unchanged.
 */
#include "velm_link/name_lookup.h"

namespace velm::link {

std::optional<std::string> FindExisting(Files& files, const std::string& name) {
  if (name.empty()) return std::nullopt;
  return files.RealPath(name);
}

std::string OutputName(Files& files, const std::string& name) {
  if (std::optional<std::string> existing = FindExisting(files, name)) return *existing;
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return name;
  // The slash stays in the part looked up, so "/a.exe" looks up "/" rather than an empty name.
  const std::optional<std::string> directory = FindExisting(files, name.substr(0, slash + 1));
  if (!directory) return name;
  std::string path = *directory;
  if (path.back() != '/') path += '/';
  return path + name.substr(slash + 1);
}

}  // namespace velm::link
