#include "driver/main_flow.h"

#include <cstdint>
#include <memory>
#include <optional>

#include "console/banner_screen.h"
#include "console/print.h"
#include "console/stop_screen.h"
#include "console/usage_screen.h"
#include "core/options.h"
#include "core/stamp_lookup.h"
#include "depend/command_log.h"
#include "depend/product_look_ahead.h"
#include "depend/rebuild_decisions.h"
#include "driver/command_log_file.h"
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

// A script this long names a few hundred modules, whose log takes longer to
// read than a thread to start.
constexpr std::uint64_t kScriptBytesWorthAThread = 16 * 1024;

// The one owner of the run's command log: what the stages give it to keep
// is applied here, as they give it.
class KeptInLog final : public LogKeeper {
 public:
  explicit KeptInLog(CommandLog& log) : log_(log) {}
  void Keep(const NewCompileRecord& record) override { log_.Apply(record); }
  void Keep(const NewLinkRecord& record) override { log_.Apply(record); }

 private:
  CommandLog& log_;
};

// The compiles, then the link, of a script read whole, on the commands
// that built the objects and linked the program before.
MaybeStop CompileAndLink(const Invocation& run, const Options& options, const Script& script,
                         StampLookup& lookup, CommandLog& log, ProductLookAhead ahead,
                         RunTrace& trace) {
  KeptInLog keeper(log);
  RebuildDecisions decisions(script, options, run.files, lookup, log, ahead);
  std::optional<LinkDue> due;
  if (!script.compiler_line.empty() && !options.link_only) {
    OrStop<LinkDue> compiled = RunCompiles(script, options, decisions, keeper, run.files,
                                           run.console, run.commands, run.clock, trace);
    if (compiled.stopped()) return compiled.stop();
    due = *compiled;
  }
  return LinkProgram(script, options, due, decisions, keeper, run.console, run.files, run.commands,
                     trace);
}

// The make in the current folder, from its lock to .velm_log, which keeps
// what the build did, and with /T the trace of its commands, whether it
// completed or stopped; a dry run changes no file.
MaybeStop MakeInFolder(const Invocation& run, const Options& options, RunTrace& trace) {
  // A dry run changes nothing that another run could trip over.
  if (!options.dry_run) {
    if (MaybeStop stop = TakeFolderLock(run.console, run.files)) return stop;
  }
  StampLookup lookup(
      run.files, [&run](const std::string& name) { PrintMissingFile(run.console, name); },
      options.missing_as_old);
  // A missing script has been reported; one dated 2044 or later has a
  // negative stamp and ends the run without a word.
  OrStop<ListedLookup> script_file = lookup.LookUpListed(options.script_file);
  if (script_file.stopped()) return script_file.stop();
  if (script_file->state.stamp <= 0) return Stop::Silent();

  // Read and parsed beside the script, once no other run can change it; a
  // short script has a short log, which is read when it is wanted.
  CommandLog log;
  const std::unique_ptr<SideWork> log_read = run.side_threads.Start(
      [&log, &files = run.files] { log = ReadCommandLog(files); },
      script_file->state.size < kScriptBytesWorthAThread ? SideThreads::Weight::kLight
                                                         : SideThreads::Weight::kHeavy);
  // The objects and depfiles are looked up ahead with the last sources,
  // once the log says which depfiles there are; not when compile_commands.json
  // is written meanwhile, which makes the system forget what it looked up.
  ProductLookAhead ahead(log, !options.force_all);
  const bool database_written = options.compile_database && !options.dry_run;
  const ProductsAhead products_ahead = [&](const Script& read, std::size_t room) {
    if (database_written || !log_read->Done()) return std::vector<std::string_view>();
    log_read->Wait();
    return ahead.Next(read.modules, room);
  };
  // The script file is closed once it has been read.
  OrStop<Script> script = ReadScript(options, run.files, lookup, products_ahead);
  if (script.stopped()) return script.stop();
  // Every missing file has been named already; the bell closes the list.
  if (script->reported_missing) return Stop::MissingFiles();
  if (options.compile_database && !options.dry_run) {
    if (MaybeStop stop = UpdateCompileDatabase(*script, run.files)) return stop;
  }
  log_read->Wait();
  MaybeStop stop = CompileAndLink(run, options, *script, lookup, log, ahead, trace);
  if (!options.dry_run) {
    if (const FileWrite written = WriteCommandLog(run.files, log, *script); !written.ok()) {
      PrintLine(run.console, kLogUnwritable + *written.failure);
    }
  }
  if (trace.on()) WriteTraceFile(run.console, run.files, trace, run.command_tail, stop);
  return stop;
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

ExitStatus RunVelm(const Invocation& run) {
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
  if (MaybeStop stop = MakeInFolder(run, *options, trace)) {
    ShowStop(run.console, *stop);
    return FailureStatus(*stop, run.commands);
  }
  CompletionReport(run.console, *options, start_ticks, run.clock.TickCount());
  return ExitStatus::kSuccess;
}

}  // namespace velm
