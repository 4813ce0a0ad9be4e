#include "platform/posix/name_resolution.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>

#include "platform/posix/system_calls.h"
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
  return systemCalls.lstat(path.c_str(), &status) == 0;
}

// The listing of the directory, read when none is kept; failure tells why
// it could not be read when that keeps a name from being told missing.
const DirectoryListing& ListingOf(const std::string& directory, DirectoryListings& listings,
                                  int& failure) {
  const DirectoryListing& listing = listings.Of(directory);
  if (!MeansMissing(listing.Error()) && failure == 0) failure = listing.Error();
  return listing;
}

// The entry of the directory that the component names: the exact one, else
// the first that differs only in letter case. A directory read before
// answers from its listing; else an exact entry spares reading it.
std::optional<std::string> MatchComponent(const std::string& directory,
                                          std::string_view component,
                                          DirectoryListings& listings, int& failure) {
  const DirectoryListing* listing = listings.Kept(directory);
  if (listing == nullptr) {
    if (EntryExists(JoinPath(directory, component))) {
      return JoinPath(directory, component);
    }
    listing = &ListingOf(directory, listings, failure);
  }
  if (listing->Contains(component)) return JoinPath(directory, component);
  if (const std::string* match = listing->FirstIgnoringCase(component)) {
    return JoinPath(directory, *match);
  }
  return std::nullopt;
}

// Parts a path names as they are, with nothing to match.
bool IsLiteralComponent(std::string_view component) {
  return component.empty() || component == "." || component == "..";
}

// A name taken apart: the components of its path, and whether it began at
// the root or ended with a slash.
struct SplitName {
  std::vector<std::string_view> components;
  bool absolute = false;
  bool trailingSlash = false;
};

SplitName Split(std::string_view path) {
  SplitName split;
  split.absolute = path.front() == '/';
  split.trailingSlash = path.size() > 1 && path.back() == '/';
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = path.find('/', start);
    split.components.push_back(path.substr(start, slash - start));
    if (slash == std::string_view::npos) return split;
    start = slash + 1;
  }
}

}  // namespace

bool MeansMissing(int error) {
  switch (error) {
    case 0:
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EACCES:
      return true;
    default:
      return false;
  }
}

std::vector<std::string> CandidatePaths(const std::string& name, DirectoryListings& listings,
                                        int& failure) {
  if (name.empty()) return {};
  std::vector<std::string> candidates{name};

  const SplitName split = Split(name);
  const std::string suffix = split.trailingSlash ? "/" : "";
  std::string directory = split.absolute ? "/" : "";
  for (std::size_t i = 0; i + 1 < split.components.size(); ++i) {
    std::string_view component = split.components[i];
    if (component.empty()) continue;
    if (IsLiteralComponent(component)) {
      directory = JoinPath(directory, component);
      continue;
    }
    std::optional<std::string> match =
        MatchComponent(directory, component, listings, failure);
    if (!match) return candidates;
    directory = *match;
  }

  const std::string_view last = split.components.back();
  if (IsLiteralComponent(last)) return candidates;
  auto add = [&](const std::string& found) {
    if (found + suffix != name) candidates.push_back(found + suffix);
  };
  if (HasWildcard(last)) {
    std::vector<std::string> matches;
    for (const std::string& entry : ListingOf(directory, listings, failure).Names()) {
      if (WildcardMatches(last, entry)) matches.push_back(entry);
    }
    // The first match in byte order counts.
    std::sort(matches.begin(), matches.end());
    for (const std::string& entry : matches) add(JoinPath(directory, entry));
  } else if (std::optional<std::string> match =
                 MatchComponent(directory, last, listings, failure)) {
    add(*match);
  }
  return candidates;
}

}  // namespace velm
