#pragma once

// The response file on a real disk, on every system: the fixture of the
// entries it refuses to write through (platform/output_file_contract_test.cpp
// holds those every system has; each system instantiates its own kinds of
// entry beside its other tests).

#include <gtest/gtest.h>

#include <string>

#include "common/labelled_cases.h"
#include "platform/platform_test_support.h"
#include "platform/system_parts.h"

namespace velm::platform_test {

struct RefusedCase {
  const char* label;
  // Puts the entry under the name VELM.RSP in the folder, where "precious"
  // holds "keep me".
  void (*plant)(const Folder& folder, SystemParts& platform);
  std::string reason;
};

// Cases print as their label when a test fails.
using test_support::PrintTo;

class OutputRefusalTest : public testing::TestWithParam<RefusedCase> {};

}  // namespace velm::platform_test
