#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velm {

// The entries of one directory as read once: every name but "." and "..",
// grouped by their names without regard to the case of A to Z, so that
// both lookups take one hash lookup whatever the size of the directory (a
// sort of 100,000 names would cost more than the rest of a run).
class DirectoryListing {
 public:
  // complete: the whole directory was read. One that could not be opened,
  // or whose reading failed, still gives what was read, but cannot tell that
  // a name is missing (a file in it may be reachable all the same).
  DirectoryListing(std::vector<std::string> names, bool complete);
  DirectoryListing(DirectoryListing&&) = default;
  DirectoryListing& operator=(DirectoryListing&&) = default;

  bool Complete() const { return complete_; }
  // Every name, in the order the directory gave them.
  const std::vector<std::string>& Names() const { return names_; }
  bool Contains(std::string_view name) const;
  // The first entry in byte order equal to name without regard to the case
  // of A to Z; nullptr when there is none.
  const std::string* FirstIgnoringCase(std::string_view name) const;

 private:
  static constexpr std::size_t kNoMore = static_cast<std::size_t>(-1);

  // The names equal without regard to letter case: a chain through
  // nextInGroup_ from head, and the one first in byte order.
  struct Group {
    std::size_t head;
    std::size_t first;
  };
  struct FoldedHash {
    std::size_t operator()(std::string_view name) const;
  };
  struct FoldedEqual {
    bool operator()(std::string_view a, std::string_view b) const;
  };

  std::vector<std::string> names_;
  std::vector<std::size_t> nextInGroup_;
  // Keyed by views of names_, which never changes after construction.
  std::unordered_map<std::string_view, Group, FoldedHash, FoldedEqual> groups_;
  bool complete_;
};

// The listings the letter-case fallback has read, kept so that a directory
// is read once however many names are looked up in it. Whoever changes
// directories, or lets a command change them, drops them.
class DirectoryListings {
 public:
  // The listing of the directory ("" is the working directory), read now
  // when it is not kept; a directory that cannot be read lists nothing.
  const DirectoryListing& Of(const std::string& directory);
  // The listing when it is kept and complete; nullptr when it would have
  // to be read, or cannot tell what is missing.
  const DirectoryListing* Kept(const std::string& directory) const;
  // Forgets every listing. The memory goes only when a listing is wanted
  // again: a run that ends first does not spend time freeing it.
  void Drop() { stale_ = true; }

 private:
  void ForgetIfStale();

  std::unordered_map<std::string, DirectoryListing> listings_;
  bool stale_ = false;
};

}  // namespace velm
