#pragma once

#include <optional>

#include "depend/command_log.h"
#include "platform/files.h"
#include "script/script.h"

namespace velm {

// What the log keeps of a compile that has just succeeded: its command, its
// object as it is now, and the depfile the compile wrote beside it, read
// now, while other compiles may still run, so that the next run reads no
// depfile. None when the object cannot be looked up: the old record stays.
std::optional<NewCompileRecord> RecordOfCompile(Files& files, const SourceModule& module);

}  // namespace velm
