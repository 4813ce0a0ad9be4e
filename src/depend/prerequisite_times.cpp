#include "depend/prerequisite_times.h"

#include "core/stamp_lookup.h"

namespace velm {

OrStop<FileTime> PrerequisiteTimes::Of(const std::string& name) {
  if (const auto known = known_.find(name); known != known_.end()) return known->second;
  const FileLookup lookup = files_.FindEntry(name);
  if (lookup.result == FileLookup::Result::kFailed) return LookupFailure(name, lookup.failure);
  return known_.emplace(name, TimeOfLookup(lookup)).first->second;
}

}  // namespace velm
