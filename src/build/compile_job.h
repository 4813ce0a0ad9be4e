#pragma once

#include <string>

#include "driver/make_state.h"

namespace velm {

// One module's compile, as the compile stage decided it: everything its
// block shows, kept apart from MakeState's working fields, which the next
// module's decision overwrites while this compile may still run.
struct CompileJob {
  std::string source_file;
  std::string command;
  std::string reason;  // why it is compiled
};

// The compile of the module PrepareModule has just prepared.
CompileJob MakeCompileJob(const MakeState& state);

// What the run stops with when the compile fails.
std::string CompileFailureMessage(const CompileJob& job);

// The block's lines before the compiler's own output: the status line, the
// reason (with /W or /N), the empty line and the command.
void PrintCompileBlockHead(MakeState& state, const CompileJob& job);

}  // namespace velm
