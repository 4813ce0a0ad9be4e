#pragma once

#include <optional>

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
// again; the link the log is to keep (the one that succeeded, or the
// program's command when it had none) goes to the keeper. known_due is why
// the program is due as the module loop found it, which looked every
// object up; without it the objects are looked up once VELM.RSP is there,
// as a linker would find them. A dry run shows the link block and the
// lines the file would hold, and writes nothing. Nothing at all with /C or
// without a linker. The link is traced.
MaybeStop LinkProgram(const Script& script, const Options& options,
                      const std::optional<LinkDue>& known_due, RebuildDecisions& decisions,
                      LogKeeper& keeper, Console& console, Files& files, Commands& commands,
                      RunTrace& trace);

}  // namespace velm
