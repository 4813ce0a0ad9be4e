#pragma once

#include "core/options.h"
#include "core/stop.h"
#include "depend/command_log.h"
#include "depend/rebuild_decisions.h"
#include "make/compile_runner.h"
#include "make/run_trace.h"
#include "platform/clock.h"
#include "platform/commands.h"
#include "platform/console.h"
#include "platform/files.h"
#include "script/script.h"

namespace velm {

// The module loop: every source module in script order is decided and,
// when out of date, handed to the runner to compile. What a decision gives
// the log to keep goes to the keeper before the next module is decided.
// Gives the causes to link the loop met.
OrStop<LinkDue> CompileModules(const Script& script, RebuildDecisions& decisions,
                               CompileRunner& runner, LogKeeper& keeper);

// The compiles of a run: the module loop on the runner the options choose
// (a dry run, compiles side by side under /J, else one after another).
// Each compile that succeeds goes to the keeper as it ends, with its
// object and the depfile it wrote. Every compile run is traced.
OrStop<LinkDue> RunCompiles(const Script& script, const Options& options,
                            RebuildDecisions& decisions, LogKeeper& keeper, Files& files,
                            Console& console, Commands& commands, Clock& clock, RunTrace& trace);

}  // namespace velm
