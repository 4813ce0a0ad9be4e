#pragma once

#include <optional>
#include <string>

namespace velm {

// What a run is given by the process it runs in, and how that process ends,
// on the operating system velm was built for.

// The arguments after the program name, joined with single blanks (on
// Windows the command line itself gives them, with every character).
std::string CommandTailOf(int argc, const char* const* argv);

// The value of an environment variable; none when it is not set.
std::optional<std::string> EnvironmentVariable(const char* name);

// Ends the process at once with the status.
[[noreturn]] void EndProcess(int status);
// Ends the process at once as Ctrl-C ends one: POSIX by SIGINT, its default
// action restored; Windows with STATUS_CONTROL_C_EXIT.
[[noreturn]] void EndProcessAsInterrupted();

}  // namespace velm
