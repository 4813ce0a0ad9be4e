/*
 * Starts velm with a search path and time zone of its own choosing, and hands back what RunProgram
 * reports.
 */
#include "e2e/real_tools.h"

#include <filesystem>
#include <utility>

namespace velm::e2e {

std::vector<std::string> RealToolsEnvironment() {
  const std::string tools = std::filesystem::path(VELM_LINK_BINARY).parent_path().string();
  // The velm-link built here is found before one in /usr/local/bin.
  return {"PATH=" + tools + ":/usr/local/bin:/usr/bin:/bin", "TZ=UTC"};
}

RunResult RunWithRealTools(const std::string& directory, std::vector<std::string> arguments) {
  RunOptions options;
  options.arguments = std::move(arguments);
  options.working_directory = directory;
  options.environment = RealToolsEnvironment();
  options.timeout_seconds = 120;
  return RunProgram(VELM_BINARY, options);
}

}  // namespace velm::e2e
