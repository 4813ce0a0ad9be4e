#include "velm_link/resolve_request.h"

#include <optional>

#include "velm_link/name_lookup.h"

namespace velm::link {
namespace {

void ResolveInputs(std::vector<std::string>& names, const char* kind,
                   std::vector<std::string>& missing) {
  for (std::string& name : names) {
    if (std::optional<std::string> found = FindExisting(name)) {
      name = *found;
    } else {
      missing.push_back(std::string("cannot find ") + kind + " " + name);
    }
  }
}

}  // namespace

std::vector<std::string> ResolveRequest(LinkRequest& request) {
  std::vector<std::string> missing;
  ResolveInputs(request.objects, "object", missing);
  ResolveInputs(request.libraries, "library", missing);
  request.runFile = OutputName(request.runFile);
  if (!request.mapFile.empty()) request.mapFile = OutputName(request.mapFile);
  return missing;
}

}  // namespace velm::link
