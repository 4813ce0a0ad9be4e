#include "platform/posix/directory_listings.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace velm {

namespace {

unsigned char Folded(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

// Below, equal to or above 0 as a sorts before, with or after b when the
// case of A to Z does not count; bytes compare unsigned, as in byte order.
int CompareFolded(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (a[i] == b[i]) continue;
    const unsigned char x = Folded(a[i]);
    const unsigned char y = Folded(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool ListingOrder(const std::string& a, const std::string& b) {
  const int folded = CompareFolded(a, b);
  return folded != 0 ? folded < 0 : a < b;
}

DirectoryListing ReadListing(const std::string& directory) {
  std::vector<std::string> names;
  DIR* stream = opendir(directory.empty() ? "." : directory.c_str());
  if (stream == nullptr) return DirectoryListing(std::move(names), false);
  for (;;) {
    // readdir tells its end from a failure by errno alone.
    errno = 0;
    const dirent* entry = readdir(stream);
    if (entry == nullptr) break;
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const bool complete = errno == 0;
  closedir(stream);
  return DirectoryListing(std::move(names), complete);
}

}  // namespace

DirectoryListing::DirectoryListing(std::vector<std::string> names, bool complete)
    : names_(std::move(names)), complete_(complete) {
  std::sort(names_.begin(), names_.end(), ListingOrder);
}

std::vector<std::string>::const_iterator DirectoryListing::FirstOfGroup(
    std::string_view name) const {
  return std::lower_bound(names_.begin(), names_.end(), name,
                          [](const std::string& entry, std::string_view key) {
                            return CompareFolded(entry, key) < 0;
                          });
}

bool DirectoryListing::Contains(std::string_view name) const {
  for (auto entry = FirstOfGroup(name);
       entry != names_.end() && CompareFolded(*entry, name) == 0; ++entry) {
    if (*entry == name) return true;
  }
  return false;
}

const std::string* DirectoryListing::FirstIgnoringCase(std::string_view name) const {
  const auto first = FirstOfGroup(name);
  return first != names_.end() && CompareFolded(*first, name) == 0 ? &*first : nullptr;
}

void DirectoryListings::ForgetIfStale() {
  if (!stale_) return;
  listings_.clear();
  stale_ = false;
}

const DirectoryListing& DirectoryListings::Of(const std::string& directory) {
  ForgetIfStale();
  if (const auto kept = listings_.find(directory); kept != listings_.end()) {
    return kept->second;
  }
  return listings_.emplace(directory, ReadListing(directory)).first->second;
}

const DirectoryListing* DirectoryListings::Kept(const std::string& directory) const {
  if (stale_) return nullptr;
  const auto kept = listings_.find(directory);
  if (kept == listings_.end() || !kept->second.Complete()) return nullptr;
  return &kept->second;
}

}  // namespace velm
