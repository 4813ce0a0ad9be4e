#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/options.h"
#include "core/stamp_lookup.h"
#include "core/stop.h"
#include "depend/command_log.h"
#include "depend/prerequisite_times.h"
#include "platform/files.h"
#include "script/script.h"

namespace velm {

// What the decisions say of one module.
struct ModulePlan {
  std::string object_file;
  std::string command;  // the compile command the script gives it
  // Why it is compiled; none when it is up to date.
  std::optional<std::string> compile_reason;
};

// Whether the program is linked, and why.
struct LinkPlan {
  bool needed = false;
  std::string reason;
};

// The decisions what to compile and whether to link, taken module by module
// in script order as the run comes to each (a module's object is looked up
// after the compiles before it have run). Every comparison is against the
// reference: the executable, or the main module's object when it is
// missing.
class RebuildDecisions {
 public:
  // Takes the causes to link that the run met while it read the script.
  // The log holds the commands that built the objects and linked the
  // executable; a module or program that needs no build and has no record
  // adopts its command as its record.
  RebuildDecisions(const Script& script, const Options& options, Files& files, StampLookup& lookup,
                   CommandLog& log);

  // Looks up the module's object and decides whether the module is
  // compiled: /F, the source against its object, its depfile, then the
  // command that built the object.
  OrStop<ModulePlan> DecideCompile(const SourceModule& module);
  // When nothing was compiled: looks up every module's object for the link.
  MaybeStop CheckObjects();
  // Whether the link runs: the first cause the run met, then a link command
  // or response file other than the ones that made the executable, else /F.
  LinkPlan DecideLink(const std::string& link_command, const std::string& response_text);

 private:
  // The first cause the run meets is the link's reason.
  void MeetLinkCause(std::string reason);
  // A link cause when the object is newer than the reference.
  OrStop<FileTime> LookUpObject(const std::string& object_file);
  // Before the decision of the module at that position in the script:
  // hands the system the names the decisions of this and the next modules
  // will look up, a chunk at a time, each module's object and, when asked
  // for, its depfile.
  void LookAheadAt(std::size_t module_index, bool depfiles);

  const Script& script_;
  const Options& options_;
  Files& files_;
  StampLookup& lookup_;
  CommandLog& log_;
  PrerequisiteTimes prerequisites_;
  std::optional<std::string> link_cause_;
  // The modules decided so far, and the first one not yet looked ahead.
  std::size_t decided_ = 0;
  std::size_t ahead_until_ = 0;
};

}  // namespace velm
