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
#include "script/script.h"

namespace velm {

// The module loop: every source module in script order is decided and,
// when out of date, handed to the runner to compile.
MaybeStop CompileModules(const Script& script, RebuildDecisions& decisions, CompileRunner& runner);

// The compiles of a run: the module loop on the runner the options choose
// (a dry run, compiles side by side under /J, else one after another),
// each compile that succeeds recorded in the log with its command. Its
// depfile's record goes: the compile has rewritten the depfile, on a disk
// of coarse times perhaps within the old one's times. Every compile run is
// traced.
MaybeStop RunCompiles(const Script& script, const Options& options, RebuildDecisions& decisions,
                      CommandLog& log, Console& console, Commands& commands, Clock& clock,
                      RunTrace& trace);

}  // namespace velm
