/*
 * Hands the labelled reason to PrintLine when ShowReasons or DryRun is nonzero, and otherwise
 * writes nothing.
 */
#include "build/reason_line.h"

#include <string>

#include "console/console.h"

namespace velm {

void PrintReasonLine(MakeState& state, std::string_view reason) {
  if (state.ShowReasons == 0 && state.DryRun == 0) return;
  PrintLine(state, "Reason:  " + std::string(reason));
}

}  // namespace velm
