#pragma once

#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/commands.h"
#include "platform/console.h"
#include "platform/exit_status.h"
#include "platform/files.h"

namespace velm {

// What a run is given and what it works on.
struct Run {
  std::string command_tail;  // the arguments after the program name, joined by blanks
  std::optional<std::string> velm_options;  // VELM_OPTIONS, when set
  Console& console;
  Files& files;
  Commands& commands;
  Clock& clock;
};

// One make from start to end: the banner screen, the options, the script,
// the compiles, the link and the completion report. Gives the exit status
// the run ends with.
ExitStatus RunMake(const Run& run);

}  // namespace velm
