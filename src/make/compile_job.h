#pragma once

#include <string>

#include "core/options.h"
#include "depend/rebuild_decisions.h"
#include "platform/commands.h"
#include "platform/console.h"
#include "script/script.h"

namespace velm {

// One module's compile, as decided: everything its block shows and what it
// leaves behind.
struct CompileJob {
  const SourceModule* module = nullptr;  // in the script, which outlives the run's compiles
  std::string source_file;
  std::string object_file;
  std::string command;
  std::string reason;  // why it is compiled
};

CompileJob MakeCompileJob(const SourceModule& module, const ModulePlan& plan);

// The files the compile writes, the object first: a partial one goes when
// the compile does not succeed.
CommandOutputs CompileOutputs(const CompileJob& job);

// What the run stops with when the compile fails.
std::string CompileFailureMessage(const CompileJob& job);

// The block's lines before the compiler's own output: the status line, the
// reason (with /W or /N), the empty line and the command.
void PrintCompileBlockHead(Console& console, const Options& options, const CompileJob& job);

// "Reason:  " and the cause, as a line of its own, with /W or with /N.
void PrintReasonLine(Console& console, const Options& options, const std::string& reason);

}  // namespace velm
