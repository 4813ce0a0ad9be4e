#pragma once

#include "core/stop.h"
#include "platform/console.h"
#include "platform/files.h"

namespace velm {

// Takes the current folder's lock for the run, so that two runs in one
// folder never build at once. While another run holds it, says so once and
// waits; Escape ends the wait (Ctrl-C ends velm as ever). A folder that
// cannot be locked is told once, and the run goes on.
MaybeStop TakeFolderLock(Console& console, Files& files);

}  // namespace velm
