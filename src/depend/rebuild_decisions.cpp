#include "depend/rebuild_decisions.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "depend/depfile_check.h"

namespace velm {

RebuildDecisions::RebuildDecisions(const Script& script, const Options& options, Files& files,
                                   StampLookup& lookup, CommandLog& log)
    : script_(script), options_(options), files_(files), lookup_(lookup), log_(log),
      prerequisites_(files) {
  // Tested before the lists, so a missing executable is the reason given even when a library is
  // newer too.
  if (script.exe_time.stamp == 0) MeetLinkCause(script.exe_file + " does not exist.");
  for (const auto* section : {&script.objects, &script.libraries}) {
    for (const ListedFile& entry : *section) {
      if (IsNewer(entry.time, script.reference_time)) {
        MeetLinkCause(entry.name + " is newer than " + script.exe_file + ".");
      }
    }
  }
}

void RebuildDecisions::MeetLinkCause(std::string reason) {
  if (!link_cause_) link_cause_ = std::move(reason);
}

OrStop<FileTime> RebuildDecisions::LookUpObject(const std::string& object_file) {
  OrStop<FileTime> object = lookup_.Made(object_file);
  if (!object.stopped() && IsNewer(*object, script_.reference_time)) {
    MeetLinkCause(object_file + " is newer than " + script_.exe_file + ".");
  }
  return object;
}

// Announces the names of the coming modules to the lookup in batches, and does nothing until the
// index reaches the end of the last batch. Were kLookAheadChunk 64, a batch would cover 32 modules
// with depfiles or 64 without.
void RebuildDecisions::LookAheadAt(std::size_t module_index, bool depfiles) {
  if (module_index < ahead_until_) return;
  const std::size_t per_module = depfiles ? 2 : 1;
  ahead_until_ = std::min(script_.modules.size(), module_index + kLookAheadChunk / per_module);
  std::vector<std::string> names;
  names.reserve((ahead_until_ - module_index) * per_module);
  for (std::size_t i = module_index; i < ahead_until_; ++i) {
    names.push_back(ObjectFileOf(script_, script_.modules[i]));
    if (depfiles) names.push_back(DepfileName(names.back()));
  }
  // The views point into names, so they are taken only once it has stopped growing.
  const std::vector<std::string_view> ahead(names.begin(), names.end());
  lookup_.LookAhead(ahead);
}

OrStop<ModulePlan> RebuildDecisions::DecideCompile(const SourceModule& module) {
  // Modules are decided in script order; /F reads no depfile.
  LookAheadAt(decided_++, !options_.force_all);
  ModulePlan plan{ObjectFileOf(script_, module),
                  CompileCommandOf(script_, module, options_.short_compile_form), std::nullopt};
  // Looked up even under /F: a failure still ends the decision, and a newer object still counts as
  // a link cause.
  OrStop<FileTime> object = LookUpObject(plan.object_file);
  if (object.stopped()) return object.stop();
  if (options_.force_all) {
    plan.compile_reason = "/F compiles every module.";
  } else if (IsNewer(module.source_time, *object)) {
    plan.compile_reason = object->Exists()
                              ? module.source_file + " is newer than " + plan.object_file + "."
                              : plan.object_file + " does not exist.";
  } else if (object->Exists()) {
    OrStop<std::optional<std::string>> reason =
        DepfileReason(files_, prerequisites_, log_, plan.object_file, *object, module.source_file);
    if (reason.stopped()) return reason.stop();
    plan.compile_reason = std::move(*reason);
  }
  if (!plan.compile_reason) {
    const std::optional<std::string_view> built_by = log_.CompileCommand(plan.object_file);
    if (!built_by) {
      // With no command on record the object is accepted as it is, and this command becomes the
      // one later runs are compared with.
      log_.RecordCompile(plan.object_file, plan.command);
    } else if (*built_by != plan.command) {
      plan.compile_reason = plan.object_file + " was built by another command.";
    }
  }
  if (plan.compile_reason) MeetLinkCause("a module was compiled.");
  return plan;
}

MaybeStop RebuildDecisions::CheckObjects() {
  ahead_until_ = 0;
  for (std::size_t i = 0; i < script_.modules.size(); ++i) {
    LookAheadAt(i, false);
    // The time itself is not used; the call is made for the link cause it may record.
    OrStop<FileTime> object = LookUpObject(ObjectFileOf(script_, script_.modules[i]));
    if (object.stopped()) return object.stop();
  }
  return std::nullopt;
}

LinkPlan RebuildDecisions::DecideLink(const std::string& link_command,
                                      const std::string& response_text) {
  // A known cause returns before the log is consulted, so nothing is recorded here for a link that
  // has yet to run.
  if (link_cause_) return LinkPlan{true, *link_cause_};
  const std::optional<LinkRecord> linked_by = log_.Link(script_.exe_file);
  if (!linked_by) {
    log_.RecordLink(script_.exe_file, link_command, response_text);
  } else if (linked_by->command != link_command || linked_by->response_text != response_text) {
    return LinkPlan{true, script_.exe_file + " was linked by another command."};
  }
  // Under /F each module decided has already given a cause, so this is reached only when none was.
  if (options_.force_all) return LinkPlan{true, "/F links the program."};
  return LinkPlan{};
}

}  // namespace velm
