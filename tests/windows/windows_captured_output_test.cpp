// Output of a started command larger than velm holds in memory: it waits in
// a temporary file deleted on close and comes out byte for byte.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "common/next_finished.h"
#include "platform/parts/output_collector.h"
#include "platform/system_parts.h"
#include "platform/windows/system_calls.h"
#include "windows_test_support.h"

namespace velm {
namespace {

using windows_tests::TempFolder;
using windows_tests::WriteFile;

// Lines of every printable byte, over many times the bytes held in memory.
std::string LargeOutput() {
  std::string bytes;
  for (int i = 0; bytes.size() < 9 * OutputCollector::kHeldBytes + 123; ++i) {
    bytes += "line " + std::to_string(i) + " ~!@#$%^&*()_+{}|:<>?`-=[];',./\r\n";
  }
  return bytes;
}

TEST(CapturedOutput, BeyondTheBufferComesOutByteForByte) {
  TempFolder folder;
  const std::string bytes = LargeOutput();
  WriteFile(folder.Path("big.txt"), bytes);
  SystemParts platform;

  platform.commands.StartCommand("type \"" + folder.Path("big.txt") + "\"", {});
  const FinishedCommand finished = test_support::NextFinished(platform.commands);

  EXPECT_EQ(finished.outcome.kind, CommandOutcome::Kind::kExited);
  EXPECT_EQ(finished.output.size(), bytes.size());
  EXPECT_TRUE(finished.output == bytes) << "the bytes came out changed";
}

// No temporary file to be had: the first and the last 64 KiB are kept, with
// a line between them that says how much was left out.
TEST(CapturedOutput, WithoutATemporaryFileKeepsTheFirstAndTheLast) {
  TempFolder folder;
  const std::string bytes = LargeOutput();
  WriteFile(folder.Path("big.txt"), bytes);
  SystemParts platform;
  system_calls.GetTempPathW = [](DWORD, LPWSTR) -> DWORD {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  };

  platform.commands.StartCommand("type \"" + folder.Path("big.txt") + "\"", {});
  const FinishedCommand finished = test_support::NextFinished(platform.commands);
  system_calls = kSystemCalls;

  const std::size_t kept = OutputCollector::kHeldBytes;
  const std::string expected = bytes.substr(0, kept) + (bytes[kept - 1] == '\n' ? "" : "\r\n") +
                               "[velm: " + std::to_string(bytes.size() - 2 * kept) +
                               " bytes left out: no room to keep them]\r\n" +
                               bytes.substr(bytes.size() - kept);
  EXPECT_EQ(finished.output.size(), expected.size());
  EXPECT_TRUE(finished.output == expected) << "the bytes kept are not the first and the last";
}

}  // namespace
}  // namespace velm
