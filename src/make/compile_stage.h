#pragma once

#include "console/stop.h"
#include "depend/rebuild_decisions.h"
#include "make/compile_runner.h"
#include "script/script.h"

namespace velm {

// The module loop: every source module in script order is decided and,
// when out of date, handed to the runner to compile.
MaybeStop CompileModules(const Script& script, RebuildDecisions& decisions,
                         CompileRunner& runner);

}  // namespace velm
