#include "build/reason_line.h"

#include <string>

#include "console/console.h"

namespace velm {

bool ReasonsShown(const MakeState& state) {
  return state.ShowReasons != 0 || state.DryRun != 0;
}

void PrintReasonLine(MakeState& state, std::string_view reason) {
  if (ReasonsShown(state)) PrintLine(state, "Reason:  " + std::string(reason));
}

}  // namespace velm
