#pragma once

#include <string>
#include <vector>

#include "make/response_file.h"
#include "platform/files.h"

namespace velm::link {

// Replaces every name of the request with the file it finds (see
// FindExisting and OutputName). Gives one message for each object or
// library that is missing; the request is fit to run when there is none.
std::vector<std::string> ResolveRequest(Files& files, LinkRequest& request);

}  // namespace velm::link
