#include "driver/main_flow.h"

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
#include "make/compile_database_file.h"
#include "make/compile_stage.h"
#include "make/link_stage.h"
#include "script/parser.h"

namespace velm {

namespace {

// The compiles and the link of a script that was read whole, with the
// commands that built the objects and linked the program before.
MaybeStop Build(const Run& run, const Options& options, const Script& script, StampLookup& lookup,
                CommandLog& log) {
  RebuildDecisions decisions(script, options, run.files, lookup, log);
  const bool compiles = !script.compiler_line.empty() && !options.link_only;
  if (compiles) {
    if (MaybeStop stop =
            RunCompiles(script, options, decisions, log, run.console, run.commands, run.clock)) {
      return stop;
    }
  }
  return LinkProgram(script, options, compiles, decisions, log, run.console, run.files,
                     run.commands);
}

// The build, and the commands it leaves remembered in .velm_log whether it
// completed or stopped; a dry run changes no file.
MaybeStop Make(const Run& run, const Options& options, const Script& script, StampLookup& lookup) {
  // Every missing file has been named already; the bell closes the list.
  if (lookup.ReportedMissing()) return Stop::MissingFiles();
  if (options.compile_database && !options.dry_run) {
    if (MaybeStop stop = UpdateCompileDatabase(script, options, run.files)) return stop;
  }
  RememberedCommands remembered = RememberedCommands::Read(run.files);
  MaybeStop stop = Build(run, options, script, lookup, remembered.log());
  if (!options.dry_run) {
    if (const FileWrite written = remembered.Write(run.files); !written.ok()) {
      PrintLine(run.console, kLogUnwritable + *written.failure);
    }
  }
  return stop;
}

MaybeStop ReadAndMake(const Run& run, const Options& options) {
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
  return Make(run, options, *script, lookup);
}

}  // namespace

ExitStatus RunMake(const Run& run) {
  // Taken before the screen is cleared, so the report covers the whole run.
  const Ticks start_ticks = run.clock.TickCount();
  BannerScreen(run.console);
  const std::optional<Options> options = ReadOptions(
      run.command_tail, run.velm_options, [&run] { return run.commands.ProcessorCount(); });
  if (!options) {
    UsageScreen(run.console);
    return ExitStatus::kSuccess;
  }
  if (MaybeStop stop = ReadAndMake(run, *options)) {
    ShowStop(run.console, *stop);
    return ExitStatus::kFailure;
  }
  CompletionReport(run.console, *options, start_ticks, run.clock.TickCount());
  return ExitStatus::kSuccess;
}

}  // namespace velm
