#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/entry_state.h"
#include "core/stop.h"
#include "depend/command_log.h"
#include "platform/files.h"

namespace velm {

// The state of every name a depfile lists, looked up once per run however
// many depfiles name it: compiles write objects and depfiles, not the
// headers they read. Names the log keeps are held by their number, in a
// table as long as the log's names; others, from a depfile read now, by
// their text.
class PrerequisiteTimes {
 public:
  PrerequisiteTimes(Files& files, const CommandLog& log) : files_(files), log_(log) {}

  OrStop<EntryState> OfNumber(NameNumber number);
  // The state of a name the log keeps, when it has been looked up this run.
  const EntryState* Known(NameNumber number) const {
    return number < by_number_.size() && by_number_[number] ? &*by_number_[number] : nullptr;
  }
  OrStop<EntryState> OfName(std::string_view name);

 private:
  OrStop<EntryState> LookUp(const std::string& name);

  Files& files_;
  const CommandLog& log_;
  std::vector<std::optional<EntryState>> by_number_;
  std::unordered_map<std::string, EntryState> by_name_;
};

}  // namespace velm
