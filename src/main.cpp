#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "console/stop_screen.h"
#include "core/stop.h"
#include "core/version.h"
#include "driver/help_text.h"
#include "driver/main_flow.h"
#include "platform/parts/standard_output.h"
#include "platform/system.h"

namespace {

// Whatever escapes the make ends the run as a fatal stop does, with the
// fatal-stop line telling why.
[[noreturn]] void EndUnexpectedly(velm::System& system, const char* reason) {
  system.EndUnexpectedly([&] { velm::ShowStop(system.console(), velm::Stop::Fatal(reason)); });
}

}  // namespace

int main(int argc, char** argv) {
  // The command-line words that are not a make: they print and leave the
  // screen alone.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    velm::StandardOutput().Write("velm " + std::string(velm::kVersion) + "\n");
    return 0;
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    velm::StandardOutput().Write(velm::HelpText());
    return 0;
  }
  velm::System system(argc, argv);
  try {
    system.Exit(
        velm::RunVelm({system.CommandTail(), system.Variable("VELM_OPTIONS"), system.console(),
                       system.files(), system.commands(), system.clock(), system.side_threads()}));
  } catch (const std::bad_alloc&) {
    EndUnexpectedly(system, "Out of memory");
  } catch (const std::exception& error) {
    EndUnexpectedly(system, error.what());
  } catch (...) {
    EndUnexpectedly(system, "Unexpected error");
  }
}
