/*
 * Reads a directory into memory and answers lookups of names from there, exactly or with letter
 * case ignored. DirectoryListing groups its names by folded spelling, so both kinds of lookup
 * begin at the same group. DirectoryListings keeps the listings by directory, beside remembered
 * spellings. After MarkStale, Of still returns the old listings but Kept does not.
 */
#include "platform/posix/directory_listings.h"

#include <dirent.h>

#include <cerrno>
#include <utility>

#include "base/ascii.h"
#include "platform/posix/system_calls.h"

namespace velm {

namespace {

unsigned char Folded(char c) { return static_cast<unsigned char>(UpperAscii(c)); }

DirectoryListing ReadListing(const std::string& directory) {
  std::vector<std::string> names;
  DIR* stream = system_calls.opendir(directory.empty() ? "." : directory.c_str());
  if (stream == nullptr) return DirectoryListing(std::move(names), errno);
  for (;;) {
    // readdir tells its end from a failure by errno alone.
    errno = 0;
    const dirent* entry = system_calls.readdir(stream);
    if (entry == nullptr) break;
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  // Saved before closedir can change errno. It is 0 at the true end; otherwise the names read so
  // far are returned with the error.
  const int error = errno;
  system_calls.closedir(stream);
  return DirectoryListing(std::move(names), error);
}

}  // namespace

// Must fold as FoldedEqual does: names that compare equal have to hash alike, or Find would miss
// their group.
std::size_t DirectoryListing::FoldedHash::operator()(std::string_view name) const {
  // FNV-1a over the folded bytes.
  std::size_t hash = 14695981039346656037u;
  for (const char c : name) hash = (hash ^ Folded(c)) * 1099511628211u;
  return hash;
}

bool DirectoryListing::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && Folded(a[i]) != Folded(b[i])) return false;
  }
  return true;
}

// Names differing only in case are chained through next_in_group_, the latest at head, while first
// marks the smallest in byte order. With "makefile" then "Makefile", head and first both become 1
// and next_in_group_[1] is 0.
DirectoryListing::DirectoryListing(std::vector<std::string> names, int error)
    : names_(std::move(names)), next_in_group_(names_.size(), kNoMore), error_(error) {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    Group* group = groups_.Find(names_[i]);
    if (group == nullptr) {
      groups_.Add(names_[i], Group{i, i});
      continue;
    }
    next_in_group_[i] = group->head;
    group->head = i;
    // std::string orders by unsigned byte value.
    if (names_[i] < names_[group->first]) group->first = i;
  }
}

bool DirectoryListing::Contains(std::string_view name) const {
  const Group* group = groups_.Find(name);
  if (group == nullptr) return false;
  for (std::size_t i = group->head; i != kNoMore; i = next_in_group_[i]) {
    if (names_[i] == name) return true;
  }
  return false;
}

// The smallest spelling is chosen, so the order readdir gave does not matter.
const std::string* DirectoryListing::FirstIgnoringCase(std::string_view name) const {
  const Group* group = groups_.Find(name);
  return group == nullptr ? nullptr : &names_[group->first];
}

const DirectoryListing& DirectoryListings::Of(const std::string& directory) {
  if (const auto kept = listings_.find(directory); kept != listings_.end()) {
    return kept->second.listing;
  }
  return listings_.emplace(directory, KeptListing{ReadListing(directory), false})
      .first->second.listing;
}

// Null also for a stale or incomplete listing, since a name absent from one may still exist.
const DirectoryListing* DirectoryListings::Kept(const std::string& directory) const {
  const auto kept = listings_.find(directory);
  if (kept == listings_.end() || kept->second.stale || !kept->second.listing.Complete()) {
    return nullptr;
  }
  return &kept->second.listing;
}

const DirectoryListings::Spelled* DirectoryListings::SpelledIn(const std::string& directory) const {
  const auto spelled = spelled_.find(directory);
  return spelled == spelled_.end() ? nullptr : &spelled->second;
}

void DirectoryListings::RememberSpelled(const std::string& directory, Spelled spelled) {
  spelled_.insert_or_assign(directory, std::move(spelled));
}

void DirectoryListings::MarkStale() {
  spelled_.clear();
  for (auto& [directory, kept] : listings_) kept.stale = true;
}

}  // namespace velm
