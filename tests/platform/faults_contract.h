#pragma once

// The platform driven down the paths a failing system takes, on every
// system: the fixtures of the contract (platform/faults_contract_test.cpp),
// each instantiated with its system's own faults, put into the real code
// through its table of system calls.

#include <gtest/gtest.h>

#include <string>

#include "common/labelled_cases.h"
#include "common/scoped_system_calls.h"
#include "platform/platform_test_support.h"
#include "platform/system_parts.h"

namespace velm::platform_test {

// Cases print as their label when a test fails.
using test_support::PrintTo;

// A start the system refuses.
struct RefusedStartCase {
  const char* label;
  void (*fault)(SystemCalls& calls);
  CommandOutcome::Kind kind;
  int error;
};

class RefusedStartTest : public test_support::ScopedSystemCalls,
                         public testing::TestWithParam<RefusedStartCase> {};

// A replacement of compile_commands.json that fails on its way.
struct ReplaceCase {
  const char* label;
  void (*fault)(SystemCalls& calls);
};

class ReplaceFailureTest : public test_support::ScopedSystemCalls,
                           public testing::TestWithParam<ReplaceCase> {};

// A lookup the system cannot answer, of the name written, while the file on
// disk is program.c.
struct FailingLookupCase {
  const char* label;
  const char* written;
  void (*fault)(SystemCalls& calls);
  int error;
};

class LookupFailureTest : public test_support::ScopedSystemCalls,
                          public testing::TestWithParam<FailingLookupCase> {};

}  // namespace velm::platform_test
