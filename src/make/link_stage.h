#pragma once

#include "core/options.h"
#include "core/stop.h"
#include "depend/command_log.h"
#include "depend/rebuild_decisions.h"
#include "make/response_file.h"
#include "make/run_trace.h"
#include "platform/commands.h"
#include "platform/console.h"
#include "platform/files.h"
#include "script/script.h"

namespace velm {

// What the response file hands the linker for this script.
ResponseFile ResponseFileFor(const Script& script, const Options& options);

// The command that links: LINKERNAME @VELM.RSP.
std::string LinkCommand(const Script& script);

// Writes VELM.RSP, runs the linker when a link is due and deletes the file
// again, and remembers the link in the log when it succeeded; a dry run
// shows the link block and the lines the file would hold, and writes
// nothing. Nothing at all with /C or without a linker. objects_checked: the
// module loop has looked every object up already. The link is traced.
MaybeStop LinkProgram(const Script& script, const Options& options, bool objects_checked,
                      RebuildDecisions& decisions, CommandLog& log, Console& console, Files& files,
                      Commands& commands, RunTrace& trace);

}  // namespace velm
