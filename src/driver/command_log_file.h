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
// the bytes come out as they were read. A symbolic link of that name is not
// followed: the log is velm's own file. The failure says why.
FileWrite WriteCommandLog(Files& files, const CommandLog& log, const Script& script);

// The line that says the log could not be written, before the reason.
inline constexpr const char* kLogUnwritable = "Error:  Cannot write .velm_log: ";

}  // namespace velm
