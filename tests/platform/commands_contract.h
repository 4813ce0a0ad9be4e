#pragma once

// Commands on real processes, on every system: the fixtures of the
// commands' outcomes and of the files a failed command takes with it
// (platform/commands_contract_test.cpp holds the cases every system's
// interpreter runs alike; each system instantiates its own beside its other
// tests).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/labelled_cases.h"
#include "platform/platform_test_support.h"
#include "platform/system_parts.h"

namespace velm::platform_test {

struct CommandCase {
  const char* label;
  std::string command;
  std::optional<std::string> comspec;  // none: COMSPEC unset
  CommandOutcome::Kind kind;
  int code;
  std::string interpreter = {};  // the interpreter velm names; empty: the system's
  // Files the command finds in its folder, the current one: name, bytes.
  std::vector<std::pair<std::string, std::string>> files = {};
};

// Cases print as their label when a test fails.
using test_support::PrintTo;

class RunCommandTest : public testing::TestWithParam<CommandCase> {};

// A command run to its end, or started beside others and waited for.
enum class Way { kRun, kStart };

struct PartialCase {
  const char* label;
  std::string command;  // run in the folder of util.obj and util.d
  bool gone;
};

class PartialOutputTest : public testing::TestWithParam<std::tuple<Way, PartialCase>> {};

// "Run" or "Start", then the case's label.
std::string WayAndLabel(const testing::TestParamInfo<std::tuple<Way, PartialCase>>& info);

}  // namespace velm::platform_test
