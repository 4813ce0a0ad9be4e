#include <cstring>

#include "driver/help_text.h"
#include "driver/main_flow.h"
#include "platform/standard_output.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  // The command-line words that are not a make: they print and leave the
  // screen alone.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    velm::WriteStandardOutput("velm 1.24\n");
    return 0;
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    velm::WriteStandardOutput(velm::HelpText());
    return 0;
  }
  velm::System system(argc, argv);
  system.Exit(velm::RunMake({system.CommandTail(), system.Variable("VELM_OPTIONS"),
                             system.console(), system.files(), system.commands(),
                             system.clock()}));
}
