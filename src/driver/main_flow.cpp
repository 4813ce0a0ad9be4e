#include "driver/main_flow.h"

#include "build/compile_stage.h"
#include "build/link_stage.h"
#include "console/console.h"
#include "driver/command_line.h"
#include "driver/completion_report.h"
#include "driver/make_state.h"
#include "script/parser.h"

namespace velm {

void RunMake(Platform& platform) {
  MakeState state(platform);
  StartUp(state);
  BannerScreen(state);
  CommandLineStep(state);
  ParseScript(state);
  CompileStage(state);
  LinkStage(state);
  CompletionReport(state);
}

}  // namespace velm
