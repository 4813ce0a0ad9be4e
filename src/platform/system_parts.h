#pragma once

#include "platform/parts/system_clock.h"
#include "platform/parts/system_console.h"
#include "platform/parts/system_files.h"
#include "platform/parts/system_side_threads.h"
#include "platform/system_commands.h"

namespace velm {

// The parts of a real run, wired to each other: output held back by the
// console shows before a command runs and while velm waits, and what the
// file lookups kept goes stale whenever a command may have changed files.
struct SystemParts {
  SystemParts();
  SystemParts(const SystemParts&) = delete;
  SystemParts& operator=(const SystemParts&) = delete;

  SystemConsole console;
  SystemFiles files;
  SystemCommands commands;
  SystemClock clock;
  SystemSideThreads side_threads;
};

}  // namespace velm
