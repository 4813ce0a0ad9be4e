// Files velm keeps for itself (its command log), read through the platform
// on a real disk.

#include "platform/system_parts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "posix/posix_test_support.h"

namespace velm {
namespace {

// Whether the allocator ends the program when an allocation cannot be
// had, as the sanitizers' do, instead of handing back none.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kFailedAllocationEnds = true;
#else
constexpr bool kFailedAllocationEnds = false;
#endif

// A file of velm's own name that is larger than memory can hold (here a
// terabyte with no disk behind it) is not velm's to read: none is read,
// whether or not it begins as velm's do, and the run goes on without it.
TEST(OwnFileTest, OneLargerThanMemoryIsNotRead) {
  for (const std::string first_line : {"not a log\n", "# velm command log 2\n"}) {
    SCOPED_TRACE(first_line);
    // Another program's file costs no memory of its size; velm's own is
    // held whole, and only an allocation that fails can tell it is too large.
    if (first_line.starts_with("# velm") && kFailedAllocationEnds) continue;
    TempDir dir;
    const std::string path = dir.Path(".velm_log");
    WriteFile(path, first_line);
    if (truncate(path.c_str(), off_t{1} << 40) != 0) GTEST_SKIP() << "no sparse files here";
    SystemParts platform;

    EXPECT_EQ(platform.files.ReadOwnFile(path, "# velm command log 2\n"), std::nullopt);
  }
}

}  // namespace
}  // namespace velm
