#pragma once

#include <optional>
#include <string>

#include "core/file_time.h"
#include "core/stop.h"
#include "depend/command_log.h"
#include "depend/prerequisite_times.h"
#include "platform/files.h"

namespace velm {

// The depfile a compiler writes beside the object with -MD or -MMD: the
// extension of the name's last component replaced by ".d", or ".d"
// appended when that component has none.
std::string DepfileName(const std::string& object_file);

// For a module whose object exists and is not older than its source: why
// its depfile asks for a compile (a prerequisite newer than the object or
// missing, or a depfile of ours that cannot be read to its end), or
// nothing. Another file of that name, and one that is not a regular file,
// ask for nothing. The module's own source was judged against its object
// already and is passed over. The log keeps what each depfile said when it
// was read whole, with its times then; one that still has them is not read
// again.
OrStop<std::optional<std::string>> DepfileReason(Files& files, PrerequisiteTimes& prerequisites,
                                                 CommandLog& log, const std::string& object_file,
                                                 const FileTime& object_time,
                                                 const std::string& source_file);

}  // namespace velm
