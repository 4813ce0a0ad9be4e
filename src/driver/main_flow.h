#pragma once

#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/commands.h"
#include "platform/console.h"
#include "platform/exit_status.h"
#include "platform/files.h"
#include "platform/side_threads.h"

namespace velm {

// What a run of velm is given, and the parts of the system it works on.
struct Invocation {
  std::string command_tail;  // the arguments after the program name, joined by blanks
  std::optional<std::string> velm_options;  // VELM_OPTIONS, when set
  Console& console;
  Files& files;
  Commands& commands;
  Clock& clock;
  SideThreads& side_threads;
};

// A run from start to end: the banner screen, the options (or the usage
// screen), the make, and the completion report or the stop that ended it.
// Gives the exit status the run ends with.
ExitStatus RunVelm(const Invocation& invocation);

}  // namespace velm
