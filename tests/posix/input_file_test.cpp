// The script file read through the platform on a real disk.

#include "platform/system_parts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "posix/posix_test_support.h"

namespace velm {
namespace {

using Kind = CommandOutcome::Kind;

class InputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // Larger than the 128 KiB a reader asks for at a time, in a pattern that
    // does not repeat at any power of two.
    for (int i = 0; i < 200000; ++i) content_ += static_cast<char>(i * 7 % 251);
    WriteFile(dir_.Path("big.txt"), content_);
  }

  static std::string ReadNext(InputFile& input, int count) {
    std::string piece(static_cast<std::size_t>(count), '\0');
    int got = input.Read(piece.data(), count);
    piece.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return piece;
  }

  TempDir dir_;
  std::string content_;
  SystemParts platform_;
};

TEST_F(InputFileTest, ReadsOfAnySizeContinueWhereTheLastEnded) {
  std::unique_ptr<InputFile> input = platform_.files.OpenInputFile(dir_.Path("BIG.TXT"));
  ASSERT_NE(input, nullptr);
  const int counts[] = {
      1,            // the first byte
      127,          // a piece's worth
      65536 - 178,  // up to 50 bytes short of 64 KiB
      128,          // across the 64 KiB mark
      131072,       // a whole window's worth
      10000,        // fewer: the file ends 3314 bytes on
      128,          // at the end: nothing
  };
  std::size_t position = 0;
  for (int count : counts) {
    const std::string expected = content_.substr(position, static_cast<std::size_t>(count));
    EXPECT_EQ(ReadNext(*input, count), expected) << "at " << position;
    position += expected.size();
  }
  EXPECT_EQ(position, content_.size());

  // Opening again starts at the first byte.
  input = platform_.files.OpenInputFile(dir_.Path("big.txt"));
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(ReadNext(*input, 300), content_.substr(0, 300));
}

TEST_F(InputFileTest, MissingFileOrDirectoryCannotBeRead) {
  char buffer[128];
  EXPECT_EQ(platform_.files.OpenInputFile(dir_.Path("none.txt")), nullptr);
  ASSERT_EQ(mkdir((dir_.Path("dir.bas")).c_str(), 0755), 0);
  const std::unique_ptr<InputFile> input = platform_.files.OpenInputFile(dir_.Path("DIR.BAS"));
  EXPECT_TRUE(input == nullptr || input->Read(buffer, 128) == -1);
}

}  // namespace
}  // namespace velm
