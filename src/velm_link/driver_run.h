#pragma once

#include <string>
#include <vector>

#include "make/response_file.h"
#include "platform/programs.h"
#include "velm_link/compiler_choice.h"

namespace velm::link {

// How the driver's run ended, and what to tell about it on standard error
// after the driver's own output, one message a line, without the
// program's name.
struct DriverRun {
  ProgramOutcome outcome;  // kNotRun when the driver could not be run
  std::vector<std::string> messages;
};

// Finds the compiler driver as the choice says, and runs it with the
// arguments the request asks for (see DriverArguments): on the command
// line, or, when they do not fit there, with the arguments after the
// driver's own words in a response file of velm-link's (ArgumentFileText)
// handed over as "@FILE" and deleted once the driver has ended. When the
// driver failed (a status other than 0, a signal other than Ctrl-C), the
// last message is "command was: " and the whole command, every argument,
// as the system's shell writes it (CommandText). The messages:
//   cannot find a C compiler: tried $CC (unset), cc on PATH
//   cannot run cc: <the reason>
//   cannot write a response file in /tmp: <the reason>
//   cc was ended by signal 15 (Terminated)
//   command was: cc main.o -o main.EXE -lnosuchlib
DriverRun RunDriver(Programs& programs, SystemFamily family, const CompilerChoice& choice,
                    const LinkRequest& request);

}  // namespace velm::link
