#pragma once

#include "core/stop.h"
#include "platform/files.h"
#include "script/script.h"

namespace velm {

// Puts compile_commands.json in the current directory in step with the
// script: one entry a module, in script order, with the command as this run
// would compile it. Written only when its bytes change (editors read it
// again on every change); a failure to write stops the run.
MaybeStop UpdateCompileDatabase(const Script& script, Files& files);

}  // namespace velm
