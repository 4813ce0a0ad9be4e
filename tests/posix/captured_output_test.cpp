// Output of a started command larger than velm holds in memory: it waits in
// an unlinked temporary file and comes out byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/next_finished.h"
#include "common/scoped_system_calls.h"
#include "common/temp_dir.h"
#include "platform/parts/output_collector.h"
#include "platform/posix/system_calls.h"
#include "platform/system_parts.h"

namespace velm {
namespace {

using test_support::TempDir;
using test_support::WriteFile;

// Every byte value, over many times the bytes held in memory.
std::string LargeOutput() {
  std::string bytes;
  for (int i = 0; bytes.size() < 9 * OutputCollector::kHeldBytes + 123; ++i) {
    bytes += static_cast<char>(i % 256);
    if (i % 1000 == 0) bytes += "line " + std::to_string(i) + "\n";
  }
  return bytes;
}

// Runs cat of the file in the folder as a started command.
std::string CapturedCat(const TempDir& dir, const std::string& file) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  SystemParts platform;
  platform.commands.StartCommand("cat '" + file + "'");
  const FinishedCommand finished = test_support::NextFinished(platform.commands);
  std::filesystem::current_path(before);
  EXPECT_EQ(finished.outcome.kind, CommandOutcome::Kind::kExited);
  return finished.output.Text();
}

std::vector<std::string> NamesIn(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename());
  }
  return names;
}

class CapturedOutputTest : public testing::Test {
 protected:
  test_support::ScopedSystemCalls system_calls_;
};

int unnamed_opens = 0;

TEST_F(CapturedOutputTest, BeyondTheBufferWaitsInAnUnnamedFileAndComesOutWhole) {
  TempDir dir;
  const std::string bytes = LargeOutput();
  WriteFile(dir.Path("big.out"), bytes);
  unnamed_opens = 0;
  systemCalls.open = [](const char* path, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) ++unnamed_opens;
    return kSystemCalls.open(path, flags, mode);
  };

  const std::string output = CapturedCat(dir, "big.out");

  EXPECT_EQ(output.size(), bytes.size());
  EXPECT_TRUE(output == bytes) << "the bytes came out changed";
  EXPECT_EQ(unnamed_opens, 1);
  EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"big.out"}) << "a temporary file was left";
}

// A full disk under the temporary file: what it could not take stays in
// memory, after what it took.
std::size_t spill_writes = 0;

TEST_F(CapturedOutputTest, SpillThatFillsUpLosesNoByteAndKeepsTheOrder) {
  TempDir dir;
  const std::string bytes = LargeOutput();
  WriteFile(dir.Path("big.out"), bytes);
  spill_writes = 0;
  // The pipe is read in pieces of 16 KiB: the spill takes two, then half of
  // one, then no more.
  systemCalls.write = [](int fd, const void* data, std::size_t count) -> ssize_t {
    if (fd <= STDERR_FILENO) return kSystemCalls.write(fd, data, count);
    ++spill_writes;
    if (spill_writes > 3) {
      errno = ENOSPC;
      return -1;
    }
    return kSystemCalls.write(fd, data, spill_writes == 3 ? count / 2 : count);
  };

  const std::string output = CapturedCat(dir, "big.out");

  EXPECT_GT(spill_writes, 3u) << "the fault was not reached";
  EXPECT_EQ(output.size(), bytes.size());
  EXPECT_TRUE(output == bytes) << "the bytes came out changed";
}

}  // namespace
}  // namespace velm
