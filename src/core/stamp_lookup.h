#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/entry_state.h"
#include "core/stop.h"
#include "platform/files.h"

namespace velm {

// How many names the run hands the system ahead of their lookups at a
// time: enough to share out among many threads, few enough that what the
// system keeps of them stays small however long the script.
constexpr std::size_t kLookAheadChunk = 16384;

// Told of a missing file the script names, as it is looked up: the run
// shows it on the spot.
using MissingFileReport = std::function<void(const std::string& name)>;

// A file the script names, as looked up: what was found, and whether it
// was reported missing.
struct ListedLookup {
  EntryState state;
  bool reported_missing = false;
};

// How the run learns the state of a file: every name the script names or
// the build makes is looked up here, when the run comes to it.
class StampLookup {
 public:
  StampLookup(Files& files, MissingFileReport report_missing, bool missing_as_old)
      : files_(files), report_missing_(std::move(report_missing)), missing_as_old_(missing_as_old) {
  }

  // A file the script lists. A missing one is reported at once, unless /E
  // takes it as a file older than everything; either way it has no time.
  OrStop<ListedLookup> LookUpListed(const std::string& name);
  // A file the build makes (the executable, an object): a missing one is
  // no error.
  OrStop<EntryState> LookUpProduct(const std::string& name);
  // Names about to be looked up, in this order (see Files::LookAhead).
  void LookAhead(std::span<const std::string_view> names) { files_.LookAhead(names); }

 private:
  Files& files_;
  MissingFileReport report_missing_;
  bool missing_as_old_;
};

// The stop for a lookup the system could not answer: neither found nor
// missing (out of descriptors, an I/O error).
Stop LookupFailure(const std::string& name, const std::string& failure);

}  // namespace velm
