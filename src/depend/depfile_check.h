#pragma once

#include <optional>
#include <string>

#include "core/entry_state.h"
#include "core/stop.h"
#include "depend/command_log.h"
#include "depend/prerequisite_times.h"
#include "platform/files.h"
#include "script/script.h"

namespace velm {

// What a module's depfile says of it.
struct DepfileVerdict {
  // Why it asks for a compile (a prerequisite newer than the object or
  // missing, or a depfile of ours that cannot be read to its end).
  std::optional<std::string> reason;
  // The depfile as found now, when that is not what the record kept: what
  // a record of the module would keep instead.
  std::optional<DepfileReading> found;
};

// For a module whose object exists and is not older than its source. The
// record keeps what the depfile said when it was last read whole, with its
// times then (none without a record); a depfile that still has them is not
// read again. Another file of that name, and one that is not a regular
// file, ask for nothing. The module's own source was judged against its
// object already and is passed over.
OrStop<DepfileVerdict> JudgeDepfile(Files& files, PrerequisiteTimes& prerequisites,
                                    const CommandLog& log, const SourceModule& module,
                                    const EntryState& object, const DepfileRecord* kept);

// The depfile beside an object a compile has just written, as a record
// keeps it: its names in its order, its outcome and its times. A depfile
// whose names are too many to keep, or that cannot be looked up or read,
// is to be read on every run.
DepfileReading ReadWrittenDepfile(Files& files, const SourceModule& module);

}  // namespace velm
