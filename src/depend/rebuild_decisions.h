#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/options.h"
#include "core/stamp_lookup.h"
#include "core/stop.h"
#include "depend/command_log.h"
#include "depend/prerequisite_times.h"
#include "depend/product_look_ahead.h"
#include "platform/files.h"
#include "script/script.h"

namespace velm {

// What the decisions say of one module.
struct ModulePlan {
  // Why it is compiled; none when it is up to date.
  std::optional<std::string> compile_reason;
  // What the log is to keep for an up-to-date module: its command and
  // object when it had no record, or its depfile as found now when the
  // record kept another. Kept before the next module is decided, which
  // sees it (two modules of one object).
  std::optional<NewCompileRecord> record;
};

// Why the program is to be linked: the first cause the run met, in the
// order it met them; none when nothing so far asks for a link.
struct LinkDue {
  std::optional<std::string> first_cause;
};

// Whether the program is linked, and why.
struct LinkPlan {
  bool needed = false;
  std::string reason;
  // The link the log is to keep for a program without a record: its
  // command, whether it is linked now or not.
  std::optional<NewLinkRecord> record;
};

// The decisions what to compile and whether to link, taken module by module
// in script order as the run comes to each (a module's object is looked up
// after the compiles before it have run). Every comparison is against the
// reference: the executable, or the main module's object when it is
// missing. They read the log and change nothing in it: what it is to keep
// comes back with each answer.
class RebuildDecisions {
 public:
  // Takes the causes to link that the run met while it read the script,
  // and the look-ahead of the modules' objects and depfiles where the run
  // left it (it may have begun while the script was read).
  RebuildDecisions(const Script& script, const Options& options, Files& files, StampLookup& lookup,
                   const CommandLog& log, ProductLookAhead ahead);
  RebuildDecisions(const Script& script, const Options& options, Files& files, StampLookup& lookup,
                   const CommandLog& log)
      : RebuildDecisions(script, options, files, lookup, log,
                         ProductLookAhead(log, !options.force_all)) {}

  // Looks up the module's object and decides whether the module is
  // compiled: /F, the source against its object, its depfile, then the
  // object and the command its record keeps.
  OrStop<ModulePlan> DecideCompile(const SourceModule& module);
  // The causes to link met so far.
  const LinkDue& Due() const { return due_; }
  // When no module was decided: looks up every module's object for the
  // link.
  OrStop<LinkDue> CheckObjects();
  // Whether the link runs: the first cause the run met, then a link command
  // or response file other than the ones that made the executable, else /F.
  LinkPlan DecideLink(const LinkDue& due, const std::string& link_command,
                      const std::string& response_text) const;

 private:
  // The first cause the run meets is the link's reason.
  void MeetLinkCause(std::string reason);
  // A link cause when the object is newer than the reference.
  OrStop<EntryState> LookUpObject(const std::string& object_file);
  // For a module its times find up to date: the cause its depfile or its
  // record gives to compile it, or none, with what the log is to keep then.
  OrStop<std::optional<std::string>> RecordCause(const SourceModule& module,
                                                 const EntryState& object, ModulePlan& plan);
  // Before the decision of the module at that position in the script:
  // hands the system the names the decisions of this and the next modules
  // will look up, a chunk at a time.
  void LookAheadAt(std::size_t module_index, ProductLookAhead& ahead);

  const Script& script_;
  const Options& options_;
  Files& files_;
  StampLookup& lookup_;
  const CommandLog& log_;
  PrerequisiteTimes prerequisites_;
  LinkDue due_;
  // Where the log's next record is expected: the modules of a script
  // decided in the order the log keeps them find theirs there.
  std::size_t record_cursor_ = 0;
  ProductLookAhead ahead_;
  // The modules decided so far.
  std::size_t decided_ = 0;
};

}  // namespace velm
