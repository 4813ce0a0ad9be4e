/*
 * Looks up the request's names and overwrites them in place. A missing input keeps its name and
 * adds a message, objects before libraries, so one call reports them all; output names add none.
 */
#include "velm_link/resolve_request.h"

#include <optional>

#include "velm_link/name_lookup.h"

namespace velm::link {
namespace {

void ResolveInputs(Files& files, std::vector<std::string>& names, const char* kind,
                   std::vector<std::string>& missing) {
  for (std::string& name : names) {
    if (std::optional<std::string> found = FindExisting(files, name)) {
      name = *found;
    } else {
      missing.push_back(std::string("cannot find ") + kind + " " + name);
    }
  }
}

}  // namespace

std::vector<std::string> ResolveRequest(Files& files, LinkRequest& request) {
  std::vector<std::string> missing;
  ResolveInputs(files, request.objects, "object", missing);
  ResolveInputs(files, request.libraries, "library", missing);
  request.run_file = OutputName(files, request.run_file);
  // An empty map name stays empty, which DriverArguments takes as no map.
  if (!request.map_file.empty()) request.map_file = OutputName(files, request.map_file);
  return missing;
}

}  // namespace velm::link
