#include "depend/prerequisite_times.h"

#include "core/stamp_lookup.h"

namespace velm {

OrStop<EntryState> PrerequisiteTimes::LookUp(const std::string& name) {
  const FileLookup lookup = files_.FindEntry(name);
  if (lookup.result == FileLookup::Result::kFailed) return LookupFailure(name, lookup.failure);
  return StateOfLookup(lookup);
}

OrStop<EntryState> PrerequisiteTimes::OfNumber(NameNumber number) {
  if (number >= by_number_.size()) by_number_.resize(log_.NameCount());
  std::optional<EntryState>& known = by_number_[number];
  if (!known) {
    std::string name(log_.Name(number));
    // Looked up by its text before the log came to hold it.
    if (const auto found = by_name_.find(name); found != by_name_.end()) {
      known = found->second;
      return *known;
    }
    OrStop<EntryState> state = LookUp(name);
    if (state.stopped()) return state;
    known = *state;
  }
  return *known;
}

OrStop<EntryState> PrerequisiteTimes::OfName(std::string_view name) {
  if (const std::optional<NameNumber> number = log_.NumberOf(name)) return OfNumber(*number);
  std::string key(name);
  if (const auto known = by_name_.find(key); known != by_name_.end()) return known->second;
  OrStop<EntryState> state = LookUp(key);
  if (state.stopped()) return state;
  return by_name_.emplace(std::move(key), *state).first->second;
}

}  // namespace velm
