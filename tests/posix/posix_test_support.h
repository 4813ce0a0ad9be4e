// What the POSIX platform's tests share: a scoped time zone,
// lookup results, packed stamps, cases that print as their label.
#pragma once

#include <stdlib.h>
#include <time.h>

#include <cstdint>
#include <optional>
#include <string>

#include "common/child_status.h"
#include "common/files.h"
#include "common/labelled_cases.h"
#include "common/temp_dir.h"
#include "platform/files.h"
#include "platform/platform_test_support.h"

// Inside the unnamed namespace of each test file, so that the cases
// defined there find PrintTo by their own namespace.
namespace velm {
namespace {  // NOLINT(google-build-namespaces)

using test_support::EntryExists;
using test_support::ReadFile;
using test_support::SetModificationTime;
using test_support::TempDir;
using test_support::WriteFile;

// Local time is that of the zone (a TZ value) while the object lives.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) : zone_("TZ", zone) { tzset(); }
  ~ScopedTimeZone() { tzset(); }

 private:
  platform_test::ScopedEnvironment zone_;
};

inline bool Found(const FileLookup& lookup) { return lookup.result == FileLookup::Result::kFound; }

inline FileStamp StampOf(std::uint16_t date, std::uint16_t time) {
  return static_cast<FileStamp>(static_cast<std::uint32_t>(date) << 16 | time);
}

// Cases print as their label when a test fails.
using test_support::PrintTo;

using test_support::StatusOfChild;

}  // namespace
}  // namespace velm
