// Output of a started command larger than velm holds in memory: it waits in
// an unlinked temporary file and comes out byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/files.h"
#include "common/labelled_cases.h"
#include "common/next_finished.h"
#include "common/scoped_system_calls.h"
#include "common/temp_dir.h"
#include "platform/parts/output_collector.h"
#include "platform/platform_test_support.h"
#include "platform/posix/system_calls.h"
#include "platform/system_parts.h"
#include "unit/heap_peak.h"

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
  std::optional<FinishedCommand> finished;
  {
    SystemParts platform;
    platform.commands.StartCommand("cat '" + file + "'", {});
    finished = test_support::NextFinished(platform.commands);
  }
  std::filesystem::current_path(before);
  EXPECT_EQ(finished->outcome.kind, CommandOutcome::Kind::kExited);
  return finished->output.Text();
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

// The folder each spill file was opened in, and whether no name led to it.
std::vector<std::pair<std::string, bool>> spill_opens;

TEST_F(CapturedOutputTest, BeyondTheBufferWaitsInAnUnnamedFileAndComesOutWhole) {
  TempDir dir;
  const std::string bytes = LargeOutput();
  WriteFile(dir.Path("big.out"), bytes);
  spill_opens.clear();
  system_calls.open = [](const char* path, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
      spill_opens.emplace_back(path, true);
    } else if (std::string(path).find("/.velm-output-") != std::string::npos) {
      spill_opens.emplace_back(path, false);
    }
    return kSystemCalls.open(path, flags, mode);
  };

  const std::string output = CapturedCat(dir, "big.out");

  EXPECT_EQ(output.size(), bytes.size());
  EXPECT_TRUE(output == bytes) << "the bytes came out changed";
  // One file for all of it, in the folder the command ran in, that no name
  // ever led to.
  EXPECT_EQ(spill_opens, (std::vector<std::pair<std::string, bool>>{{".", true}}));
  EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"big.out"}) << "a temporary file was left";
}

// What the spill fault cases share: the folder the command runs in, whose
// spill the faults tell from the temporary folder's.
std::string spill_folder;
std::size_t spill_writes = 0;

bool InSpillFolder(int fd) {
  char target[4096] = {};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  return readlink(link.c_str(), target, sizeof target - 1) > 0 &&
         std::string(target).rfind(spill_folder + "/", 0) == 0;
}

// What a run keeps of the bytes when the spill took `spilled` of them after
// those held in memory, and no more: the rest but the last 64 KiB is left
// out, and a line says how much.
std::string KeptOf(const std::string& bytes, std::size_t spilled) {
  const std::size_t head = OutputCollector::kHeldBytes + spilled;
  const std::size_t tail = OutputCollector::kHeldBytes;
  const std::string left_out = std::to_string(bytes.size() - head - tail);
  return bytes.substr(0, head) + (bytes[head - 1] == '\n' ? "" : "\r\n") + "[velm: " + left_out +
         " bytes left out: no room to keep them]\r\n" + bytes.substr(bytes.size() - tail);
}

struct SpillFaultCase {
  const char* label;
  void (*fault)(SystemCalls& calls);
  // How many bytes the spills took before they took no more; none when
  // they took everything.
  std::optional<std::size_t> spilled;
  std::size_t faulty_writes;  // at least, when the fault was reached
};

class SpillFaultTest : public CapturedOutputTest,
                       public testing::WithParamInterface<SpillFaultCase> {};

TEST_P(SpillFaultTest, KeepsWhatThereIsRoomFor) {
  TempDir dir;
  spill_folder = dir.path();
  spill_writes = 0;
  const std::string bytes = LargeOutput();
  WriteFile(dir.Path("big.out"), bytes);
  GetParam().fault(system_calls);

  const std::string output = CapturedCat(dir, "big.out");

  const std::string expected = GetParam().spilled ? KeptOf(bytes, *GetParam().spilled) : bytes;
  EXPECT_EQ(output.size(), expected.size());
  EXPECT_TRUE(output == expected) << "the bytes kept are not the first and the last";
  EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"big.out"}) << "a temporary file was left";
  EXPECT_GE(spill_writes, GetParam().faulty_writes) << "the fault was not reached";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SpillFaultTest,
    testing::Values(
        // The current folder fills up after two pieces of 16 KiB: the
        // temporary folder takes the rest, and nothing is lost.
        SpillFaultCase{"CurrentFolderFillsUp",
                       [](SystemCalls& calls) {
                         calls.write = [](int fd, const void* data, std::size_t count) -> ssize_t {
                           if (InSpillFolder(fd) && ++spill_writes > 2) {
                             errno = ENOSPC;
                             return -1;
                           }
                           return kSystemCalls.write(fd, data, count);
                         };
                       },
                       std::nullopt, 3},
        // Both fill up: the spill takes two pieces and half of one, then no
        // more.
        SpillFaultCase{"BothFoldersFillUp",
                       [](SystemCalls& calls) {
                         calls.write = [](int fd, const void* data, std::size_t count) -> ssize_t {
                           if (fd <= STDERR_FILENO) return kSystemCalls.write(fd, data, count);
                           ++spill_writes;
                           if (spill_writes > 3) {
                             errno = ENOSPC;
                             return -1;
                           }
                           return kSystemCalls.write(fd, data,
                                                     spill_writes == 3 ? count / 2 : count);
                         };
                       },
                       40 * 1024, 4}),
    test_support::CaseName());

// Whatever a command writes with no spill to be had, memory holds the
// first and the last 64 KiB and no more: 32 MiB of output cost no more
// than a few times that.
TEST_F(CapturedOutputTest, MemoryStaysBoundedWithoutASpill) {
  platform_test::RefuseTemporaryFiles(system_calls);
  const std::string piece(16 * 1024, 'x');
  const test_support::HeapPeak peak;
  std::uint64_t size = 0;
  {
    OutputCollector collector;
    for (int i = 0; i < 2048; ++i) collector.Append(piece);
    size = collector.Take().size();
  }

  EXPECT_LT(peak.Bytes(), 8 * OutputCollector::kHeldBytes);
  EXPECT_LT(size, 3 * OutputCollector::kHeldBytes);
}

}  // namespace
}  // namespace velm
