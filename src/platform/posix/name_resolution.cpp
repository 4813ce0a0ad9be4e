#include "platform/posix/name_resolution.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/wildcard_match.h"
#include "platform/posix/system_calls.h"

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
  return system_calls.lstat(path.c_str(), &status) == 0;
}

// The listing of the directory, read when none is kept; failure tells why
// it could not be read when that keeps a name from being told missing.
const DirectoryListing& ListingOf(const std::string& directory, DirectoryListings& listings,
                                  int& failure) {
  const DirectoryListing& listing = listings.Of(directory);
  if (!MeansMissing(listing.Error()) && failure == 0) failure = listing.Error();
  return listing;
}

// The spellings of a component that differ from it in letter case, tried
// in byte order; the first entry there is the match. Reading a directory
// of thousands of files costs far more than the few lookups a short name
// takes (a script named in capitals, main.c on disk), so the first name in
// a large directory that is not there as written is sought this way when
// it has at most this many letters. An entry is any kind, as in a
// listing: a dangling link found first leaves the name missing.
constexpr std::size_t kMostSpelledLetters = 6;
// A directory this large (as the file system counts its size: about two
// thousand entries on ext4) takes longer to read than 64 lookups.
constexpr off_t kLargeDirectoryBytes = 64 * 1024;

bool IsLargeDirectory(const std::string& directory) {
  struct stat status {};
  return system_calls.stat(directory.empty() ? "." : directory.c_str(), &status) == 0 &&
         S_ISDIR(status.st_mode) && status.st_size >= kLargeDirectoryBytes;
}

// A folder that may be searched but not listed is asked for every spelling
// of a name of up to this many letters (a thousand lookups at most); a
// longer name only as all capitals and all small letters.
constexpr std::size_t kMostUnlistedLetters = 10;

// The spellings of a component to try, with at most `most` letters tried in
// every letter case, in byte order: capitals sort before small letters, so
// the first letter is the highest bit of the variant's number. Beyond that
// many letters, only all capitals and all small letters, when `as_words`.
std::vector<std::string> SpellingsOf(std::string_view component, std::size_t most, bool as_words) {
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < component.size(); ++i) {
    if (IsAsciiLetter(component[i])) letters.push_back(i);
  }
  std::vector<std::string> spellings;
  if (letters.empty()) return spellings;
  if (letters.size() > most) {
    if (!as_words) return spellings;
    std::string capitals(component), small(component);
    for (const std::size_t at : letters) {
      capitals[at] = UpperAscii(component[at]);
      small[at] = LowerAscii(component[at]);
    }
    if (capitals != component) spellings.push_back(std::move(capitals));
    if (small != component) spellings.push_back(std::move(small));
    return spellings;
  }
  std::string spelling(component);
  const std::size_t count = std::size_t{1} << letters.size();
  for (std::size_t variant = 0; variant < count; ++variant) {
    for (std::size_t j = 0; j < letters.size(); ++j) {
      const bool small = (variant >> (letters.size() - 1 - j) & 1) != 0;
      const char letter = component[letters[j]];
      spelling[letters[j]] = small ? LowerAscii(letter) : UpperAscii(letter);
    }
    if (spelling != component) spellings.push_back(spelling);
  }
  return spellings;
}

// The match when the spellings decide it: none when no spelling is there;
// nothing when they cannot tell (no letters to vary, too many, a lookup
// that failed).
std::optional<std::optional<std::string>> MatchBySpelling(
    const std::string& directory, const std::vector<std::string>& spellings) {
  if (spellings.empty()) return std::nullopt;
  for (const std::string& spelling : spellings) {
    const std::string path = JoinPath(directory, spelling);
    struct stat status {};
    if (system_calls.lstat(path.c_str(), &status) == 0) return std::optional<std::string>(path);
    if (errno != ENOENT) return std::nullopt;
  }
  return std::optional<std::string>();
}

// The entry of the directory that the component names: the exact one, else
// the first that differs only in letter case. A directory read before
// answers from its listing; else an exact entry spares reading it, and so
// may the spellings of the first name sought in a large one.
std::optional<std::string> MatchComponent(const std::string& directory, std::string_view component,
                                          DirectoryListings& listings, int& failure) {
  const DirectoryListing* listing = listings.Kept(directory);
  if (listing == nullptr) {
    if (EntryExists(JoinPath(directory, component))) {
      return JoinPath(directory, component);
    }
    if (!listings.Holds(directory)) {
      if (const DirectoryListings::Spelled* spelled = listings.SpelledIn(directory)) {
        if (spelled->component == component) return spelled->match;
      } else if (IsLargeDirectory(directory)) {
        if (auto match = MatchBySpelling(
                directory, SpellingsOf(component, kMostSpelledLetters, /*as_words=*/false))) {
          listings.RememberSpelled(directory, {std::string(component), *match});
          return *match;
        }
      }
    }
    listing = &ListingOf(directory, listings, failure);
  }
  if (listing->Contains(component)) return JoinPath(directory, component);
  if (const std::string* match = listing->FirstIgnoringCase(component)) {
    return JoinPath(directory, *match);
  }
  // A folder that may be searched but not listed: the spellings are asked
  // for one by one. (A folder that could not be read for want of a
  // resource says so instead: the name cannot be told missing.)
  if (listing->Error() == EACCES || listing->Error() == EPERM) {
    if (auto match = MatchBySpelling(
            directory, SpellingsOf(component, kMostUnlistedLetters, /*as_words=*/true))) {
      return *match;
    }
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
  bool trailing_slash = false;
};

SplitName Split(std::string_view path) {
  SplitName split;
  split.absolute = path.front() == '/';
  split.trailing_slash = path.size() > 1 && path.back() == '/';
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
  const std::string suffix = split.trailing_slash ? "/" : "";
  std::string directory = split.absolute ? "/" : "";
  for (std::size_t i = 0; i + 1 < split.components.size(); ++i) {
    std::string_view component = split.components[i];
    if (component.empty()) continue;
    if (IsLiteralComponent(component)) {
      directory = JoinPath(directory, component);
      continue;
    }
    std::optional<std::string> match = MatchComponent(directory, component, listings, failure);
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
