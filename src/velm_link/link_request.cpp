/*
 * Parses a response file, then reports the first link option without a leading "-" through the
 * same error field that parse failures use.
 */
#include "velm_link/link_request.h"

namespace velm::link {

ParsedResponse ReadLinkRequest(std::string_view bytes) {
  ParsedResponse parsed = ParseResponseFile(bytes);
  if (!parsed.error.empty()) return parsed;
  for (const std::string& option : parsed.request.link_options) {
    if (option.front() != '-') {
      parsed.error = "option " + option + " is not understood (options begin with \"-\")";
      break;
    }
  }
  return parsed;
}

}  // namespace velm::link
