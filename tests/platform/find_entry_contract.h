#pragma once

// Names looked up on a real disk, on every system: the contract's fixture
// and the lookups every system answers alike
// (platform/find_entry_contract_test.cpp); each system's own answers
// (its listing order, links, names that differ in letter case alone) are
// instantiated beside its other tests.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/labelled_cases.h"
#include "platform/platform_test_support.h"
#include "platform/system_parts.h"

namespace velm::platform_test {

struct LookupCase {
  const char* label;
  const char* written;   // the name looked up
  const char* expected;  // the entry whose time is found; nullptr: missing
  // Files made for this case alone, each at a time of its own, and links
  // (name, target).
  std::vector<const char*> more_files = {};
  std::vector<std::pair<const char*, const char*>> links = {};
};

// Cases print as their label when a test fails.
using test_support::PrintTo;

// Folders sub, Tools, only, Mixed and empty, and in them and beside them
// files each written at a minute of its own, so that the test sees which
// one a name found.
class FindEntryTest : public testing::TestWithParam<LookupCase> {
 protected:
  void SetUp() override;

  // Looks the case's name up with the platform and checks what it found.
  void ExpectFound(SystemParts& platform);

  UtcLocalTime utc_;
  Folder folder_;
  std::map<std::string, Moment> modified_;
};

// A name of each directory, in other letter case than on the disk, so that
// looking them all up reads every directory.
extern const char* const kNamesInEveryDirectory[];

}  // namespace velm::platform_test
