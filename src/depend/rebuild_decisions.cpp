#include "depend/rebuild_decisions.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "depend/depfile_check.h"

namespace velm {

RebuildDecisions::RebuildDecisions(const Script& script, const Options& options, Files& files,
                                   StampLookup& lookup, const CommandLog& log,
                                   ProductLookAhead ahead)
    : script_(script), options_(options), files_(files), lookup_(lookup), log_(log),
      prerequisites_(files, log), ahead_(ahead) {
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
  if (!due_.first_cause) due_.first_cause = std::move(reason);
}

OrStop<EntryState> RebuildDecisions::LookUpObject(const std::string& object_file) {
  OrStop<EntryState> object = lookup_.LookUpProduct(object_file);
  if (!object.stopped() && IsNewer(*object, script_.reference_time)) {
    MeetLinkCause(object_file + " is newer than " + script_.exe_file + ".");
  }
  return object;
}

void RebuildDecisions::LookAheadAt(std::size_t module_index, ProductLookAhead& ahead) {
  if (module_index < ahead.next_module()) return;
  lookup_.LookAhead(ahead.Next(script_.modules, kLookAheadChunk));
}

namespace {

// The depfile the module's compile wrote has other times now, while its
// object is as that compile left it: a compile rewrote the depfile and never
// got to the object (it was killed, or its disk filled), so what the depfile
// says now (perhaps nothing: a file emptied as it was opened) is not what
// the object was made from.
bool RewrittenWithoutItsObject(const DepfileRecord& kept,
                               const std::optional<DepfileReading>& found) {
  const bool written_by_the_compile =
      kept.kind == DepfileKind::kComplete || kept.kind == DepfileKind::kUnparsable;
  return written_by_the_compile && found && found->kind != DepfileKind::kNone &&
         (found->stamp != kept.stamp || found->fine_time != kept.fine_time);
}

}  // namespace

OrStop<std::optional<std::string>> RebuildDecisions::RecordCause(const SourceModule& module,
                                                                 const EntryState& object,
                                                                 ModulePlan& plan) {
  using Cause = std::optional<std::string>;
  const CompileRecord* record = log_.FindCompile(module.object_file, record_cursor_);
  // A missing object is judged by the times alone.
  const bool as_recorded =
      record != nullptr && (!object.Exists() || record->object_state == object);
  std::optional<DepfileReading> found;
  if (object.Exists() && !(as_recorded && record->depfile.kind == DepfileKind::kNone)) {
    OrStop<DepfileVerdict> verdict = JudgeDepfile(files_, prerequisites_, log_, module, object,
                                                  record != nullptr ? &record->depfile : nullptr);
    if (verdict.stopped()) return verdict.stop();
    if (verdict->reason) return std::move(verdict->reason);
    found = std::move(verdict->found);
  }
  if (record == nullptr) {
    plan.record = NewCompileRecord{module.object_file, module.compile_command, object,
                                   std::move(found).value_or(DepfileReading{})};
    return Cause();
  }
  if (!as_recorded) return Cause(module.object_file + " was changed since velm built it.");
  if (RewrittenWithoutItsObject(record->depfile, found)) {
    return Cause(module.depfile + " cannot be read.");
  }
  if (record->command_hash != CommandHash(module.compile_command)) {
    return Cause(module.object_file + " was built by another command.");
  }
  if (found) {
    plan.record =
        NewCompileRecord{module.object_file, module.compile_command, object, std::move(*found)};
  }
  return Cause();
}

OrStop<ModulePlan> RebuildDecisions::DecideCompile(const SourceModule& module) {
  // Modules are decided in script order; /F reads no depfile.
  LookAheadAt(decided_++, ahead_);
  ModulePlan plan;
  OrStop<EntryState> object = LookUpObject(module.object_file);
  if (object.stopped()) return object.stop();
  if (options_.force_all) {
    plan.compile_reason = "/F compiles every module.";
  } else if (IsNewer(module.source_time, *object)) {
    plan.compile_reason = object->Exists()
                              ? module.source_file + " is newer than " + module.object_file + "."
                              : module.object_file + " does not exist.";
  } else {
    OrStop<std::optional<std::string>> cause = RecordCause(module, *object, plan);
    if (cause.stopped()) return cause.stop();
    plan.compile_reason = std::move(*cause);
  }
  if (plan.compile_reason) MeetLinkCause("a module was compiled.");
  return plan;
}

OrStop<LinkDue> RebuildDecisions::CheckObjects() {
  ProductLookAhead objects(log_, false);
  for (std::size_t i = 0; i < script_.modules.size(); ++i) {
    LookAheadAt(i, objects);
    OrStop<EntryState> object = LookUpObject(script_.modules[i].object_file);
    if (object.stopped()) return object.stop();
  }
  return due_;
}

LinkPlan RebuildDecisions::DecideLink(const LinkDue& due, const std::string& link_command,
                                      const std::string& response_text) const {
  if (due.first_cause) return LinkPlan{true, *due.first_cause, std::nullopt};
  LinkPlan plan;
  const LinkRecord* linked_by = log_.FindLink(script_.exe_file);
  if (linked_by == nullptr) {
    plan.record = NewLinkRecord{script_.exe_file, link_command, response_text};
  } else if (linked_by->command != link_command || linked_by->response_text != response_text) {
    return LinkPlan{true, script_.exe_file + " was linked by another command.", std::nullopt};
  }
  if (options_.force_all) {
    plan.needed = true;
    plan.reason = "/F links the program.";
  }
  return plan;
}

}  // namespace velm
