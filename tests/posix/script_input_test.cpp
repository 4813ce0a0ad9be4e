// The script is read only from a regular file: a device never ends or never
// holds still, a FIFO or socket waits for a writer, a directory has no bytes.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "common/labelled_cases.h"
#include "common/temp_dir.h"
#include "platform/system_parts.h"

namespace velm {
namespace {

using test_support::TempDir;

struct EntryCase {
  const char* label;
  // Puts the entry under the name; false when this system cannot.
  bool (*plant)(const std::string& path);
  bool opens;
};

// Each case plants one entry in a fresh temporary directory, so its name is free when plant runs.
class ScriptInputTest : public testing::TestWithParam<EntryCase> {};

TEST_P(ScriptInputTest, OpensOnlyARegularFile) {
  TempDir dir;
  const std::string path = dir.Path("main.bas");
  // A plant that fails skips the case, so a file system without FIFOs or sockets does not count as
  // a failure of the opener.
  if (!GetParam().plant(path)) GTEST_SKIP() << "cannot make the entry here";
  SystemParts platform;
  const std::unique_ptr<InputFile> input = platform.files.OpenInputFile(path);
  EXPECT_EQ(input != nullptr, GetParam().opens);
  char buffer[128];
  // The null check comes first, so a refused entry gives false without a call to Read. An entry
  // that opens must also deliver at least one byte.
  EXPECT_EQ(input != nullptr && input->Read(buffer, sizeof buffer) > 0, GetParam().opens);
}

// symlink stores the target text without checking it, and a relative target resolves from the
// link's own directory.
bool LinkTo(const char* target, const std::string& path) {
  return symlink(target, path.c_str()) == 0;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ScriptInputTest,
    testing::Values(
        EntryCase{"RegularFile",
                  [](const std::string& path) {
                    // The temporary stream closes at the end of this statement, so the text is in
                    // the file before the test opens it.
                    std::ofstream(path) << "'begin make\r\n";
                    return true;
                  },
                  true},
        EntryCase{"LinkToARegularFile",
                  [](const std::string& path) {
                    std::ofstream(path + ".real") << "'begin make\r\n";
                    // The relative target matches the file written above only because the test
                    // names its entry main.bas; another name there would leave a dangling link.
                    return LinkTo("main.bas.real", path);
                  },
                  true},
        EntryCase{"LinkToDevZero",
                  [](const std::string& path) { return LinkTo("/dev/zero", path); }, false},
        EntryCase{"LinkToDevUrandom",
                  [](const std::string& path) { return LinkTo("/dev/urandom", path); }, false},
        EntryCase{"LinkToDevNull",
                  [](const std::string& path) { return LinkTo("/dev/null", path); }, false},
        EntryCase{"Fifo", [](const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; },
                  false},
        EntryCase{"Socket",
                  [](const std::string& path) {
                    sockaddr_un address{};
                    address.sun_family = AF_UNIX;
                    // The path needs room for its terminating null as well: where sun_path has 108
                    // bytes, 107 characters fit and 108 make the case skip.
                    if (path.size() >= sizeof address.sun_path) return false;
                    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
                    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address),
                                                       sizeof address) == 0;
                    // Closing the descriptor does not remove the entry that bind made, so the
                    // socket still stands at the name for the test.
                    if (fd >= 0) close(fd);
                    return bound;
                  },
                  false},
        EntryCase{"Directory",
                  [](const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }, false}),
    test_support::CaseName());

}  // namespace
}  // namespace velm
