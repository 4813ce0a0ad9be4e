#include "make/link_stage.h"

#include <memory>
#include <string>

#include "console/print.h"
#include "make/build_command.h"
#include "make/compile_job.h"
#include "platform/created_file.h"

namespace velm {

namespace {

// The linker must never be handed a partial response file.
Stop Unwritable(const FileWrite& write) {
  return Stop::Fatal("Cannot write " + std::string(kResponseFileName) + ": " + *write.failure);
}

// The link block's first lines: the status line and, with /W or /N, the
// reason.
void PrintLinkBlockHead(Console& console, const Options& options, const LinkPlan& link) {
  StatusText(console, "Linking:  ");
  PrintLine(console, "Press CTRL-C to abort.");
  PrintReasonLine(console, options, link.reason);
}

// Why the program is due: as the module loop found it, or from the
// objects looked up now.
OrStop<LinkDue> DueNow(const std::optional<LinkDue>& known_due, RebuildDecisions& decisions) {
  if (known_due) return *known_due;
  return decisions.CheckObjects();
}

// A dry run decides as a real one but never touches VELM.RSP: the link
// block shows the command and the lines the file would hold.
MaybeStop ShowLink(const Script& script, const Options& options,
                   const std::optional<LinkDue>& known_due, RebuildDecisions& decisions,
                   LogKeeper& keeper, Console& console) {
  OrStop<LinkDue> link_due = DueNow(known_due, decisions);
  if (link_due.stopped()) return link_due.stop();
  const std::string response_text = ResponseFileText(ResponseFileFor(script, options));
  const LinkPlan link = decisions.DecideLink(*link_due, LinkCommand(script), response_text);
  if (link.record) keeper.Keep(*link.record);
  if (!link.needed) return std::nullopt;
  PrintLinkBlockHead(console, options, link);
  PrintLine(console, LinkCommand(script));
  PrintText(console, response_text);
  return std::nullopt;
}

// VELM.RSP written and removed again at once, for a link that is not due:
// the run still learns that the file can be written.
MaybeStop WriteUnusedResponseFile(const std::string& response_text, const LinkPlan& link,
                                  LogKeeper& keeper, Files& files) {
  const FileWrite written =
      files.WriteOutputAndRemove(std::string(kResponseFileName), response_text);
  if (!written.ok()) return Unwritable(written);
  if (link.record) keeper.Keep(*link.record);
  return std::nullopt;
}

}  // namespace

ResponseFile ResponseFileFor(const Script& script, const Options& options) {
  ResponseFile response;
  response.objects.reserve(script.modules.size() + script.objects.size());
  for (const SourceModule& module : script.modules) {
    response.objects.push_back(module.object_file);
  }
  for (const ListedFile& object : script.objects) response.objects.push_back(object.name);
  response.run_file = script.exe_file;
  response.link_options = script.link_options;
  if (options.map_file) response.map_file = script.exe_base + ".MAP";
  response.libraries.reserve(script.libraries.size());
  for (const ListedFile& library : script.libraries) response.libraries.push_back(library.name);
  return response;
}

std::string LinkCommand(const Script& script) {
  return script.linker_name + " @" + std::string(kResponseFileName);
}

MaybeStop LinkProgram(const Script& script, const Options& options,
                      const std::optional<LinkDue>& known_due, RebuildDecisions& decisions,
                      LogKeeper& keeper, Console& console, Files& files, Commands& commands,
                      RunTrace& trace) {
  if (script.linker_name.empty() || options.compile_only) return std::nullopt;
  if (options.dry_run) return ShowLink(script, options, known_due, decisions, keeper, console);

  const std::string link_command = LinkCommand(script);
  const std::string response_text = ResponseFileText(ResponseFileFor(script, options));
  // With every object looked up already, the link is decided before the
  // file is made, and one that is not due needs the file only for a moment.
  std::optional<LinkPlan> link;
  if (known_due) {
    link = decisions.DecideLink(*known_due, link_command, response_text);
    if (!link->needed) return WriteUnusedResponseFile(response_text, *link, keeper, files);
  }
  // Removed when it goes, whichever way the stage ends.
  CreatedFile::Creation response = CreatedFile::Create(files, std::string(kResponseFileName));
  if (!response.file) return Unwritable(response.failure);
  if (!link) {
    // The objects are looked up as a linker would find them, VELM.RSP there.
    OrStop<LinkDue> link_due = decisions.CheckObjects();
    if (link_due.stopped()) return link_due.stop();
    link = decisions.DecideLink(*link_due, link_command, response_text);
  }
  const FileWrite written = response.file->Write(response_text);
  const FileWrite closed = response.file->Close();
  if (!written.ok() || !closed.ok()) return Unwritable(written.ok() ? closed : written);

  if (link->record) keeper.Keep(*link->record);
  MaybeStop stop;
  if (link->needed) {
    PrintLinkBlockHead(console, options, *link);
    // A link that fails after the linker began to write the program leaves
    // no half-written program that a later run would take for linked: the
    // one a lookup of the name finds, in the letter case on disk, which a
    // linker given the name writes too (velm-link does).
    const std::string program = script.exe_time.Exists()
                                    ? files.RealPath(script.exe_file).value_or(script.exe_file)
                                    : script.exe_file;
    const CommandOutcome outcome = RunBuildCommand(
        console, commands, trace, link_command, {program}, script.exe_file, TraceCategory::kLink);
    if (!outcome.Succeeded()) stop = Stop::Fatal(StopMessage(outcome, "Link error"));
  }
  // The linker has read it.
  response.file.reset();
  if (stop) return stop;
  if (link->needed) keeper.Keep(NewLinkRecord{script.exe_file, link_command, response_text});
  return std::nullopt;
}

}  // namespace velm
