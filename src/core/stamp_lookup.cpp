/*
 * Asks the file system for one name at a time and turns a failed lookup into a fatal stop, while a
 * missing entry stays an ordinary state.
 */
#include "core/stamp_lookup.h"

namespace velm {

namespace {

OrStop<EntryState> StateOf(const std::string& name, const FileLookup& lookup) {
  // Checked first, since StateOfLookup would turn a failure into a missing entry.
  if (lookup.result == FileLookup::Result::kFailed) return LookupFailure(name, lookup.failure);
  return StateOfLookup(lookup);
}

}  // namespace

OrStop<ListedLookup> StampLookup::LookUpListed(const std::string& name) {
  const FileLookup lookup = files_.FindEntry(name);
  OrStop<EntryState> state = StateOf(name, lookup);
  // A failure returns before any report.
  if (state.stopped()) return state.stop();
  const bool reported = lookup.result == FileLookup::Result::kMissing && !missing_as_old_;
  if (reported) report_missing_(name);
  return ListedLookup{*state, reported};
}

OrStop<EntryState> StampLookup::LookUpProduct(const std::string& name) {
  return StateOf(name, files_.FindEntry(name));
}

Stop LookupFailure(const std::string& name, const std::string& failure) {
  return Stop::Fatal("Cannot look up " + name + ": " + failure);
}

}  // namespace velm
