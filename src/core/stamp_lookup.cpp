#include "core/stamp_lookup.h"

namespace velm {

OrStop<FileTime> StampLookup::Named(const std::string& name) { return Look(name, true); }

OrStop<FileTime> StampLookup::Made(const std::string& name) { return Look(name, false); }

OrStop<FileTime> StampLookup::Look(const std::string& name, bool report_missing) {
  const FileLookup lookup = files_.FindEntry(name);
  switch (lookup.result) {
    case FileLookup::Result::kFound:
      return TimeOfLookup(lookup);
    case FileLookup::Result::kFailed:
      return LookupFailure(name, lookup.failure);
    case FileLookup::Result::kMissing:
      break;
  }
  if (report_missing && !missing_as_old_) {
    reported_missing_ = true;
    report_missing_(name);
  }
  return FileTime{};
}

Stop LookupFailure(const std::string& name, const std::string& failure) {
  return Stop::Fatal("Cannot look up " + name + ": " + failure);
}

}  // namespace velm
