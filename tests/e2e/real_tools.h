#pragma once

// Runs of velm with the tools a user has: the real C compiler and the
// velm-link built beside velm.

#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace velm::e2e {

// The environment of such a run: velm-link's folder first on PATH, then the
// system's, and local time UTC.
std::vector<std::string> RealToolsEnvironment();

// velm run in the directory with the arguments, for up to two minutes.
RunResult RunWithRealTools(const std::string& directory, std::vector<std::string> arguments);

}  // namespace velm::e2e
