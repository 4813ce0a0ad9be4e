#include "driver/main_flow.h"

#include <cstdint>

#include "console/banner_screen.h"
#include "console/print.h"
#include "console/stop_screen.h"
#include "console/usage_screen.h"
#include "core/options.h"
#include "core/stamp_lookup.h"
#include "depend/rebuild_decisions.h"
#include "depend/remembered_commands.h"
#include "driver/completion_report.h"
#include "driver/folder_lock.h"
#include "driver/trace_file.h"
#include "make/build_command.h"
#include "make/compile_database_file.h"
#include "make/compile_stage.h"
#include "make/link_stage.h"
#include "make/run_trace.h"
#include "script/parser.h"

namespace velm {

namespace {

// The compiles and the link of a script that was read whole, with the
// commands that built the objects and linked the program before.
MaybeStop Build(const Run& run, const Options& options, const Script& script, StampLookup& lookup,
                CommandLog& log, RunTrace& trace) {
  RebuildDecisions decisions(script, options, run.files, lookup, log);
  const bool compiles = !script.compiler_line.empty() && !options.link_only;
  if (compiles) {
    if (MaybeStop stop = RunCompiles(script, options, decisions, log, run.console, run.commands,
                                     run.clock, trace)) {
      return stop;
    }
  }
  return LinkProgram(script, options, compiles, decisions, log, run.console, run.files,
                     run.commands, trace);
}

// The build, and the commands it leaves remembered in .velm_log and, with
// /T, the trace of its commands, whether it completed or stopped; a dry run
// changes no file.
MaybeStop Make(const Run& run, const Options& options, const Script& script, StampLookup& lookup,
               RunTrace& trace) {
  // Every missing file has been named already; the bell closes the list.
  if (lookup.ReportedMissing()) return Stop::MissingFiles();
  if (options.compile_database && !options.dry_run) {
    if (MaybeStop stop = UpdateCompileDatabase(script, options, run.files)) return stop;
  }
  RememberedCommands remembered = RememberedCommands::Read(run.files);
  MaybeStop stop = Build(run, options, script, lookup, remembered.log(), trace);
  if (!options.dry_run) {
    if (const FileWrite written = remembered.Write(run.files); !written.ok()) {
      PrintLine(run.console, kLogUnwritable + *written.failure);
    }
  }
  if (trace.on()) WriteTraceFile(run.console, run.files, trace, run.command_tail, stop);
  return stop;
}

MaybeStop ReadAndMake(const Run& run, const Options& options, RunTrace& trace) {
  // A dry run changes nothing that another run could trip over.
  if (!options.dry_run) {
    if (MaybeStop stop = TakeFolderLock(run.console, run.files)) return stop;
  }
  StampLookup lookup(
      run.files, [&run](const std::string& name) { PrintMissingFile(run.console, name); },
      options.missing_as_old);
  OrStop<FileTime> script_time = lookup.Named(options.script_file);
  if (script_time.stopped()) return script_time.stop();
  // A missing script has been reported; one dated 2044 or later has a
  // negative stamp and ends the run without a word.
  if (script_time->stamp <= 0) return Stop::Silent();

  OrStop<Script> script = ReadScript(options, run.files, lookup);
  run.files.CloseInputFile();
  if (script.stopped()) return script.stop();
  return Make(run, options, *script, lookup, trace);
}

// A Ctrl-C that reached velm itself ends it as it ends the commands, so that
// a shell or a script that runs velm stops too; one that ended a compile
// alone (or that a compile reported as 130) is a failure like any other.
ExitStatus FailureStatus(const Stop& stop, Commands& commands) {
  const bool interrupted = stop.kind == Stop::Kind::kFatal && stop.message == kInterruptedMessage;
  return interrupted && commands.InterruptReceived() ? ExitStatus::kInterrupted
                                                     : ExitStatus::kFailure;
}

}  // namespace

ExitStatus RunMake(const Run& run) {
  // Taken before the screen is cleared, so the report and the trace cover
  // the whole run.
  const Ticks start_ticks = run.clock.TickCount();
  const std::int64_t start_microseconds = run.clock.Microseconds();
  BannerScreen(run.console);
  const std::optional<Options> options = ReadOptions(
      run.command_tail, run.velm_options, [&run] { return run.commands.ProcessorCount(); });
  if (!options) {
    UsageScreen(run.console);
    return ExitStatus::kSuccess;
  }
  // /N runs nothing to trace.
  RunTrace trace(run.clock, start_microseconds, options->trace && !options->dry_run);
  if (MaybeStop stop = ReadAndMake(run, *options, trace)) {
    ShowStop(run.console, *stop);
    return FailureStatus(*stop, run.commands);
  }
  CompletionReport(run.console, *options, start_ticks, run.clock.TickCount());
  return ExitStatus::kSuccess;
}

}  // namespace velm
