#include "platform/posix/find_entry.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include "platform/posix/name_resolution.h"
#include "platform/wildcard_match.h"

namespace velm {

namespace {

constexpr int kSearchableAttributes =
    kAttrHidden | kAttrSystem | kAttrDirectory;

std::string_view BaseName(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

int EntryAttribute(std::string_view path, const struct stat& status) {
  int attribute = 0;
  if (S_ISDIR(status.st_mode)) {
    attribute |= kAttrDirectory;
  } else if (S_ISREG(status.st_mode)) {
    attribute |= kAttrArchive;
  } else {
    attribute |= kAttrSystem;
  }
  if ((status.st_mode & S_IWUSR) == 0) attribute |= kAttrReadOnly;
  std::string_view base = BaseName(path);
  if (base.size() > 1 && base.front() == '.' && base != "..") {
    attribute |= kAttrHidden;
  }
  return attribute;
}

// The entry at path, when there is one and the mask lets it count.
std::optional<LocatedEntry> Examine(std::string path, int attributeMask) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  int attribute = EntryAttribute(path, status);
  if ((attribute & kSearchableAttributes & ~attributeMask) != 0) {
    return std::nullopt;
  }
  return LocatedEntry{std::move(path), status, attribute};
}

// What a listing read earlier in the run tells of a name's last component,
// when its directory's listing is kept and complete. A run with depfiles
// looks up a missing depfile for every module, and a script in capitals
// names every file in other letter case than on disk: once the directory
// has been read, neither needs a stat of the name as written.
enum class Listed { kUnknown, kAsWritten, kInOtherCase, kNowhere };

Listed WhatListingTells(const std::string& name, const DirectoryListings& listings) {
  const std::size_t slash = name.rfind('/');
  // Without a slash, npos + 1 is 0: the whole name.
  const std::string_view last = std::string_view(name).substr(slash + 1);
  if (last.empty() || last == "." || last == ".." || HasWildcard(last)) return Listed::kUnknown;
  const std::string directory =
      slash == std::string::npos ? "" : slash == 0 ? "/" : name.substr(0, slash);
  const DirectoryListing* listing = listings.Kept(directory);
  if (listing == nullptr) return Listed::kUnknown;
  if (listing->Contains(last)) return Listed::kAsWritten;
  return listing->FirstIgnoringCase(last) != nullptr ? Listed::kInOtherCase : Listed::kNowhere;
}

}  // namespace

DosDateTime LocalDosDateTime(std::time_t when) {
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) {
    return when < 0 ? FirstDosMoment() : LastDosMoment();
  }
  return PackDosDateTime(local);
}

std::optional<LocatedEntry> LocateEntry(const std::string& name, int attributeMask,
                                        DirectoryListings& listings) {
  // A name cut short at a NUL byte would stand for another file.
  if (name.find('\0') != std::string::npos) return std::nullopt;
  const Listed listed = WhatListingTells(name, listings);
  if (listed == Listed::kNowhere) return std::nullopt;
  // The name as given, the first candidate, is tried before the others are
  // worked out: that takes a stat of every component, or a directory scan.
  if (listed != Listed::kInOtherCase) {
    if (std::optional<LocatedEntry> entry = Examine(name, attributeMask)) {
      return entry;
    }
  }
  for (std::string& path : CandidatePaths(name, listings)) {
    if (path == name) continue;
    if (std::optional<LocatedEntry> entry = Examine(std::move(path), attributeMask)) {
      return entry;
    }
  }
  return std::nullopt;
}

FoundEntry FindEntryOnDisk(const std::string& name, int attributeMask,
                           DirectoryListings& listings) {
  FoundEntry found;
  std::optional<LocatedEntry> entry = LocateEntry(name, attributeMask, listings);
  if (!entry) return found;
  DosDateTime stamp = LocalDosDateTime(entry->status.st_mtime);
  found.found = true;
  found.attribute = static_cast<std::uint8_t>(entry->attribute);
  found.time = stamp.time;
  found.date = stamp.date;
  found.fine_time = static_cast<FineTime>(entry->status.st_mtim.tv_sec) * 1000000000 +
                    entry->status.st_mtim.tv_nsec;
  if (!S_ISDIR(entry->status.st_mode)) {
    constexpr auto kLargest = std::numeric_limits<std::uint32_t>::max();
    found.size = static_cast<std::uint32_t>(std::clamp<off_t>(
        entry->status.st_size, 0, static_cast<off_t>(kLargest)));
  }
  return found;
}

}  // namespace velm
