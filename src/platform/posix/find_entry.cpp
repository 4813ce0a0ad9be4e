#include "platform/posix/find_entry.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/wildcard_match.h"
#include "platform/posix/name_resolution.h"
#include "platform/posix/system_calls.h"

namespace velm {

namespace {

// The entry at path, when there is one; the error of a stat that could not
// tell. A stat taken ahead stands in for one taken now. The path is copied
// only for an entry found.
std::optional<ResolvedEntry> Examine(const std::string& path, EntriesAhead<ExaminedEntry>& ahead,
                                     int& failure) {
  const ExaminedEntry* taken = ahead.Take(path);
  const ExaminedEntry examined = taken != nullptr ? *taken : ExamineAsWritten(path.c_str());
  if (examined.error != 0) {
    if (!MeansMissing(examined.error) && failure == 0) failure = examined.error;
    return std::nullopt;
  }
  return ResolvedEntry{path, examined.mode, examined.modified, examined.size};
}

// What a listing read earlier in the run tells of a name's last component,
// when its directory's listing is kept, complete and not stale. A run with
// depfiles looks up a missing depfile for every module, and a script in
// capitals names every file in other letter case than on disk: once the
// directory has been read, neither needs a stat of the name as written.
enum class Listed { kUnknown, kAsWritten, kInOtherCase, kNowhere };

Listed WhatListingTells(const std::string& name, const DirectoryListings& listings) {
  if (!listings.HoldsAny()) return Listed::kUnknown;
  const std::size_t slash = name.rfind('/');
  // Without a slash, npos + 1 is 0: the whole name.
  const std::string_view last = std::string_view(name).substr(slash + 1);
  if (last.empty() || last == "." || last == ".." || HasWildcard(last)) return Listed::kUnknown;
  const std::string directory = slash == std::string::npos ? ""
                                : slash == 0               ? "/"
                                                           : name.substr(0, slash);
  const DirectoryListing* listing = listings.Kept(directory);
  if (listing == nullptr) return Listed::kUnknown;
  if (listing->Contains(last)) return Listed::kAsWritten;
  return listing->FirstIgnoringCase(last) != nullptr ? Listed::kInOtherCase : Listed::kNowhere;
}

}  // namespace

ExaminedEntry ExamineAsWritten(const char* name) {
  struct stat status {};
  if (system_calls.stat(name, &status) != 0) return ExaminedEntry{errno, 0, {}, 0};
  return ExaminedEntry{0, status.st_mode, status.st_mtim, status.st_size};
}

DosDateTime LocalDosDateTime(std::time_t when) {
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) {
    return when < 0 ? FirstDosMoment() : LastDosMoment();
  }
  return PackDosDateTime(local);
}

Resolution ResolveName(const std::string& name, LookupMemory& memory) {
  Resolution location;
  // A name cut short at a NUL byte would stand for another file.
  if (name.find('\0') != std::string::npos) return location;
  const Listed listed = WhatListingTells(name, memory.listings);
  if (listed == Listed::kNowhere) return location;
  // The name as given, the first candidate, is tried before the others are
  // worked out: that takes a stat of every component, or a directory scan.
  if (listed != Listed::kInOtherCase) {
    location.entry = Examine(name, memory.ahead, location.failure);
    if (location.entry) return location;
  }
  for (const std::string& path : CandidatePaths(name, memory.listings, location.failure)) {
    if (path == name) continue;
    location.entry = Examine(path, memory.ahead, location.failure);
    if (location.entry) {
      location.failure = 0;
      return location;
    }
  }
  return location;
}

FileLookup FindEntryOnDisk(const std::string& name, LookupMemory& memory) {
  FileLookup lookup;
  const Resolution location = ResolveName(name, memory);
  if (!location.entry) {
    if (location.failure != 0) {
      lookup.result = FileLookup::Result::kFailed;
      lookup.failure = std::strerror(location.failure);
    }
    return lookup;
  }
  const timespec& modified = location.entry->modified;
  const DosDateTime stamp = memory.local_times.Of(modified.tv_sec);
  lookup.result = FileLookup::Result::kFound;
  lookup.stamp = static_cast<FileStamp>(static_cast<std::uint32_t>(stamp.date) << 16 | stamp.time);
  lookup.fine_time = static_cast<ModificationTime>(modified.tv_sec) * 1000000000 + modified.tv_nsec;
  lookup.size = static_cast<std::uint64_t>(location.entry->size);
  return lookup;
}

}  // namespace velm
