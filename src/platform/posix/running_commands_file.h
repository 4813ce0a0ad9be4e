#pragma once

#include "platform/parts/running_commands_file.h"

namespace velm {

// For the signal that ends velm once its commands have ended: removes the
// file of running commands this run made, if any. Async-signal-safe.
void RemoveRunningCommandsFile();

}  // namespace velm
