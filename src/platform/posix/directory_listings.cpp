#include "platform/posix/directory_listings.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace velm {

namespace {

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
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
  std::sort(names_.begin(), names_.end());
  firstByFoldedName_.reserve(names_.size());
  // In byte order, so the first of a group is the one kept.
  for (std::size_t i = 0; i < names_.size(); ++i) {
    firstByFoldedName_.emplace(FoldedName(names_[i]), i);
  }
}

bool DirectoryListing::Contains(std::string_view name) const {
  return std::binary_search(names_.begin(), names_.end(), name);
}

const std::string* DirectoryListing::FirstIgnoringCase(std::string_view name) const {
  const auto found = firstByFoldedName_.find(FoldedName(name));
  return found == firstByFoldedName_.end() ? nullptr : &names_[found->second];
}

const DirectoryListing& DirectoryListings::Of(const std::string& directory) {
  if (const auto kept = listings_.find(directory); kept != listings_.end()) {
    return kept->second;
  }
  return listings_.emplace(directory, ReadListing(directory)).first->second;
}

const DirectoryListing* DirectoryListings::Kept(const std::string& directory) const {
  const auto kept = listings_.find(directory);
  if (kept == listings_.end() || !kept->second.Complete()) return nullptr;
  return &kept->second;
}

}  // namespace velm
