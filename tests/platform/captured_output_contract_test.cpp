// Output of a started command larger than velm holds in memory, on every
// system: it waits in a temporary file and comes out byte for byte, and
// with no temporary file to be had the first and the last of it are kept.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/next_finished.h"
#include "common/scoped_system_calls.h"
#include "platform/parts/output_collector.h"
#include "platform/platform_test_support.h"
#include "platform/system_parts.h"

namespace velm::platform_test {
namespace {

// Lines of every byte value but the two that end text for the command
// that prints a file on some system (NUL and Ctrl-Z), over many times the
// bytes held in memory.
std::string LargeOutput() {
  std::string bytes;
  for (int i = 0; bytes.size() < 9 * OutputCollector::kHeldBytes + 123; ++i) {
    bytes += "line " + std::to_string(i) + " ";
    for (int byte = 1; byte < 256; ++byte) {
      if (byte != 0x1A && byte != '\r' && byte != '\n') bytes += static_cast<char>(byte);
    }
    bytes += "\r\n";
  }
  return bytes;
}

// A started command that prints the bytes, run in a folder of its own,
// which holds nothing else once it has finished.
FinishedCommand Printed(const std::string& bytes) {
  const CurrentFolder here;
  WriteFile(here.folder().Path("big.out"), bytes);
  FinishedCommand finished;
  {
    SystemParts platform;
    platform.commands.StartCommand(PrintFile(here.folder().Path("big.out")), {});
    finished = test_support::NextFinished(platform.commands);
  }
  EXPECT_EQ(NamesIn(here.folder().path()), std::vector<std::string>{"big.out"})
      << "a temporary file was left";
  return finished;
}

TEST(CapturedOutput, BeyondTheBufferComesOutByteForByte) {
  const std::string bytes = LargeOutput();

  const FinishedCommand finished = Printed(bytes);

  EXPECT_EQ(finished.outcome.kind, CommandOutcome::Kind::kExited);
  EXPECT_EQ(finished.output.size(), bytes.size());
  EXPECT_TRUE(finished.output == bytes) << "the bytes came out changed";
}

// No temporary file to be had: the first and the last 64 KiB are kept, with
// a line between them that says how much was left out.
TEST(CapturedOutput, WithoutATemporaryFileKeepsTheFirstAndTheLast) {
  const std::string bytes = LargeOutput();
  const test_support::ScopedSystemCalls calls_restored;
  RefuseTemporaryFiles(system_calls);

  const FinishedCommand finished = Printed(bytes);

  const std::size_t kept = OutputCollector::kHeldBytes;
  const std::string expected = bytes.substr(0, kept) + (bytes[kept - 1] == '\n' ? "" : "\r\n") +
                               "[velm: " + std::to_string(bytes.size() - 2 * kept) +
                               " bytes left out: no room to keep them]\r\n" +
                               bytes.substr(bytes.size() - kept);
  EXPECT_EQ(finished.output.size(), expected.size());
  EXPECT_TRUE(finished.output == expected) << "the bytes kept are not the first and the last";
}

}  // namespace
}  // namespace velm::platform_test
