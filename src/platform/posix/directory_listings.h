#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/name_table.h"

namespace velm {

// The entries of one directory as read once: every name but "." and "..",
// grouped by their names without regard to the case of A to Z, so that
// both lookups take one probe of a flat index whatever the size of the
// directory (a sort of 100,000 names would cost more than the rest of a
// run, and a no-op run asks it about every file it looks up).
class DirectoryListing {
 public:
  // error: 0 when the whole directory was read, else why it could not be
  // opened or read to its end. Such a listing still gives what was read,
  // but cannot tell that a name is missing (a file in it may be reachable
  // all the same).
  DirectoryListing(std::vector<std::string> names, int error);
  DirectoryListing(DirectoryListing&&) = default;
  DirectoryListing& operator=(DirectoryListing&&) = default;

  bool Complete() const { return error_ == 0; }
  int Error() const { return error_; }
  // Every name, in the order the directory gave them.
  const std::vector<std::string>& Names() const { return names_; }
  bool Contains(std::string_view name) const;
  // The first entry in byte order equal to name without regard to the case
  // of A to Z; nullptr when there is none.
  const std::string* FirstIgnoringCase(std::string_view name) const;

 private:
  static constexpr std::size_t kNoMore = static_cast<std::size_t>(-1);

  // The names equal without regard to letter case: a chain through
  // next_in_group_ from head, and the one first in byte order.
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

  // A vector's elements stay in place when it is moved, so the views of
  // names_ that key groups_ outlive a move of the listing.
  std::vector<std::string> names_;
  std::vector<std::size_t> next_in_group_;
  NameTable<Group, FoldedHash, FoldedEqual> groups_;
  int error_;
};

// The listings the letter-case fallback has read, kept so that a directory
// is read once a run however many names are looked up in it, and however
// many commands run: a first build of 10,000 modules in one folder must not
// read it again after each start.
//
// Once velm or a command it ran may have changed a directory, its listing
// is stale: it no longer tells that a name is missing, so every name is
// looked up on disk as written first, and what a compile wrote under the
// name velm gave it is found. The other letter cases it knows are still
// taken from it: compiles write their objects and depfiles, under the names
// velm hands them, and no other file a later lookup asks for.
class DirectoryListings {
 public:
  // The listing of the directory ("" is the working directory), read now
  // when none is kept; a directory that cannot be read lists nothing.
  const DirectoryListing& Of(const std::string& directory);
  // The listing when it is kept, complete and not stale; nullptr when it
  // would have to be read, or cannot tell what is missing.
  const DirectoryListing* Kept(const std::string& directory) const;
  // Makes every kept listing stale.
  void MarkStale();
  // Whether a listing of the directory is kept, stale or not.
  bool Holds(const std::string& directory) const { return listings_.contains(directory); }
  // Whether any listing is kept: most runs keep none.
  bool HoldsAny() const { return !listings_.empty(); }

  // A name sought by its spellings in a large directory never read, and
  // what they found (see MatchComponent): one per directory until anything
  // changes. The same name sought again gets the same answer (the script
  // is looked up, then opened); any other is answered from the listing, as
  // a script in capitals asks for one after another.
  struct Spelled {
    std::string component;
    std::optional<std::string> match;
  };
  const Spelled* SpelledIn(const std::string& directory) const;
  void RememberSpelled(const std::string& directory, Spelled spelled);

 private:
  struct KeptListing {
    DirectoryListing listing;
    bool stale;
  };

  std::unordered_map<std::string, KeptListing> listings_;
  std::unordered_map<std::string, Spelled> spelled_;
};

}  // namespace velm
