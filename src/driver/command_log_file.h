#pragma once

#include "depend/command_log.h"
#include "platform/files.h"
#include "script/script.h"

namespace velm {

// .velm_log in the current directory, read once when the run begins and
// written once when it ends.

// A log that cannot be read or parsed, or is of another version, counts
// as absent. Touches nothing the lookups keep: it may run beside them.
CommandLog ReadCommandLog(Files& files);

// Puts the log in place when its bytes change: not when nothing was
// recorded and the records stand in the script's order already, nor when
// the bytes come out as they were read. False when the write failed.
bool WriteCommandLog(Files& files, const CommandLog& log, const Script& script);

// The text of the line that says the log could not be written.
inline constexpr const char* kLogUnwritable = "Error:  Cannot write .velm_log";

}  // namespace velm
