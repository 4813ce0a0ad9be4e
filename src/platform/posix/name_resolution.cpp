#include "platform/posix/name_resolution.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/wildcard_match.h"

namespace velm {

namespace {

std::string JoinPath(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  std::string path = directory;
  if (path.back() != '/') path += '/';
  path.append(name);
  return path;
}

bool EntryExists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

std::vector<std::string> SortedNames(const std::string& directory) {
  std::vector<std::string> names;
  DIR* stream = opendir(directory.empty() ? "." : directory.c_str());
  if (stream == nullptr) return names;
  while (const dirent* entry = readdir(stream)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(stream);
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> MatchComponent(const std::string& directory,
                                          std::string_view component) {
  std::string exact = JoinPath(directory, component);
  if (EntryExists(exact)) return exact;
  for (const std::string& name : SortedNames(directory)) {
    if (EqualsIgnoringCase(name, component)) return JoinPath(directory, name);
  }
  return std::nullopt;
}

// Parts a path names as they are, with nothing to match.
bool IsLiteralComponent(std::string_view component) {
  return component.empty() || component == "." || component == "..";
}

std::vector<std::string_view> SplitComponents(std::string_view path) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = path.find('/', start);
    components.push_back(path.substr(start, slash - start));
    if (slash == std::string_view::npos) return components;
    start = slash + 1;
  }
}

}  // namespace

std::vector<std::string> CandidatePaths(const std::string& name) {
  if (name.empty()) return {};
  std::vector<std::string> candidates{name};

  std::string_view path = name;
  const bool trailingSlash = path.size() > 1 && path.back() == '/';
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::string suffix = trailingSlash ? "/" : "";

  const std::vector<std::string_view> components = SplitComponents(path);
  std::string directory = path.front() == '/' ? "/" : "";
  for (std::size_t i = 0; i + 1 < components.size(); ++i) {
    std::string_view component = components[i];
    if (component.empty()) continue;
    if (IsLiteralComponent(component)) {
      directory = JoinPath(directory, component);
      continue;
    }
    std::optional<std::string> match = MatchComponent(directory, component);
    if (!match) return candidates;
    directory = *match;
  }

  const std::string_view last = components.back();
  if (IsLiteralComponent(last)) return candidates;
  auto add = [&](const std::string& found) {
    if (found + suffix != name) candidates.push_back(found + suffix);
  };
  if (HasWildcard(last)) {
    for (const std::string& entry : SortedNames(directory)) {
      if (WildcardMatches(last, entry)) add(JoinPath(directory, entry));
    }
  } else if (std::optional<std::string> match =
                 MatchComponent(directory, last)) {
    add(*match);
  }
  return candidates;
}

}  // namespace velm
