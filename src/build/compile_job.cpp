/*
 * Copies the module now held in MakeState into a job, then derives the failure text and the head
 * of the output block from that job alone, so both stay right once MakeState has moved on.
 */
#include "build/compile_job.h"

#include "build/reason_line.h"
#include "console/console.h"

namespace velm {

namespace {

std::string CompileCommand(const MakeState& state) {
  // For compiler line "cc", a.c, a.o and -O2, the short form gives "cc a.c -O2", the other "cc
  // a.c, a.o -O2;".
  if (state.ShortCompileForm != 0) {
    return state.CompilerLine + " " + state.SourceFile + " " + state.CompileOptions;
  }
  return state.CompilerLine + " " + state.SourceFile + ", " + state.ObjectFile + " " +
         state.CompileOptions + ";";
}

}  // namespace

CompileJob MakeCompileJob(const MakeState& state) {
  return CompileJob{state.SourceFile, CompileCommand(state), state.CompileReason};
}

std::string CompileFailureMessage(const CompileJob& job) {
  return "Compile error in " + job.source_file;
}

void PrintCompileBlockHead(MakeState& state, const CompileJob& job) {
  state.MessageText = "Compiling:  ";
  StatusText(state);
  PrintLine(state, "Press ESC to abort.");
  PrintReasonLine(state, job.reason);
  EmptyLine(state);
  PrintLine(state, job.command);
}

}  // namespace velm
