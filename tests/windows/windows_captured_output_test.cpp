// Output of a started command larger than velm holds in memory: it waits in
// a temporary file deleted on close and comes out byte for byte.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "common/next_finished.h"
#include "platform/parts/output_collector.h"
#include "platform/system_parts.h"
#include "windows_test_support.h"

namespace velm {
namespace {

using windows_tests::TempFolder;
using windows_tests::WriteFile;

TEST(CapturedOutput, BeyondTheBufferComesOutByteForByte) {
  TempFolder folder;
  std::string bytes;
  for (int i = 0; bytes.size() < 9 * OutputCollector::kHeldBytes + 123; ++i) {
    bytes += "line " + std::to_string(i) + " ~!@#$%^&*()_+{}|:<>?`-=[];',./\r\n";
  }
  WriteFile(folder.Path("big.txt"), bytes);
  SystemParts platform;

  platform.commands.StartCommand("type \"" + folder.Path("big.txt") + "\"");
  const FinishedCommand finished = test_support::NextFinished(platform.commands);

  EXPECT_EQ(finished.outcome.kind, CommandOutcome::Kind::kExited);
  EXPECT_EQ(finished.output.size(), bytes.size());
  EXPECT_TRUE(finished.output == bytes) << "the bytes came out changed";
}

}  // namespace
}  // namespace velm
