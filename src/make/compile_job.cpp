/*
 * Turns a module and its plan into a compile job, and derives from that job the files the compile
 * writes, its failure message and the lines printed above its output.
 */
#include "make/compile_job.h"

#include <utility>

#include "base/ascii.h"
#include "console/print.h"
#include "depend/depfile_check.h"

namespace velm {

// The strings are copied, but the module is only pointed at and must outlive the job. A plan
// without a reason gives an empty one.
CompileJob MakeCompileJob(const SourceModule& module, const ModulePlan& plan) {
  return CompileJob{&module, module.source_file, module.object_file, module.compile_command,
                    plan.compile_reason.value_or(std::string())};
}

CommandOutputs CompileOutputs(const CompileJob& job) {
  // A source named as the depfile would be (a D source, util.d for util.o)
  // is the user's, never a compile's output.
  std::string depfile = DepfileName(job.object_file);
  // Letter case is ignored, so util.D as the source also matches the depfile util.d, and only the
  // object is listed.
  if (EqualsIgnoringCase(depfile, job.source_file)) return {job.object_file};
  return {job.object_file, std::move(depfile)};
}

std::string CompileFailureMessage(const CompileJob& job) {
  return "Compile error in " + job.source_file;
}

void PrintReasonLine(Console& console, const Options& options, const std::string& reason) {
  if (options.show_reasons) PrintLine(console, "Reason:  " + reason);
}

void PrintCompileBlockHead(Console& console, const Options& options, const CompileJob& job) {
  StatusText(console, "Compiling:  ");
  PrintLine(console, "Press ESC to abort.");
  PrintReasonLine(console, options, job.reason);
  EmptyLine(console);
  PrintLine(console, job.command);
}

}  // namespace velm
