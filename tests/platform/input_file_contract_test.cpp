// The script and the depfiles read through the platform on a real disk, on
// every system.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform_test_support.h"
#include "platform/system_parts.h"

namespace velm::platform_test {
namespace {

class InputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // Larger than the 128 KiB a reader asks for at a time, in a pattern that
    // does not repeat at any power of two.
    for (int i = 0; i < 200000; ++i) content_ += static_cast<char>(i * 7 % 251);
    WriteFile(folder_.Path("big.txt"), content_);
  }

  static std::string ReadNext(InputFile& input, int count) {
    std::string piece(static_cast<std::size_t>(count), '\0');
    const int got = input.Read(piece.data(), count);
    piece.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return piece;
  }

  Folder folder_;
  std::string content_;
  SystemParts platform_;
};

TEST_F(InputFileTest, ReadsOfAnySizeContinueWhereTheLastEnded) {
  const std::vector<std::vector<int>> sequences = {
      {
          1,            // the first byte
          127,          // a piece's worth
          65536 - 178,  // up to 50 bytes short of 64 KiB
          128,          // across the 64 KiB mark
          131072,       // a whole window's worth
          10000,        // fewer: the file ends 3314 bytes on
          128,          // at the end: nothing
      },
      // Up to the 64 KiB mark exactly, then a window's worth from there.
      {1, 65535, 131072, 10000, 128},
  };
  for (const std::vector<int>& counts : sequences) {
    std::unique_ptr<InputFile> input = platform_.files.OpenInputFile(folder_.Path("BIG.TXT"));
    ASSERT_NE(input, nullptr);
    std::size_t position = 0;
    for (int count : counts) {
      const std::string expected = content_.substr(position, static_cast<std::size_t>(count));
      EXPECT_EQ(ReadNext(*input, count), expected) << "at " << position;
      position += expected.size();
    }
    EXPECT_EQ(position, content_.size());
  }

  // Opening again starts at the first byte.
  std::unique_ptr<InputFile> input = platform_.files.OpenInputFile(folder_.Path("big.txt"));
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(ReadNext(*input, 300), content_.substr(0, 300));
}

TEST_F(InputFileTest, OnlyARegularFileOpens) {
  MakeFolder(folder_.Path("dir.bas"));
  EXPECT_EQ(platform_.files.OpenInputFile(folder_.Path("none.txt")), nullptr);
  EXPECT_EQ(platform_.files.OpenInputFile(folder_.Path("DIR.BAS")), nullptr);
}

TEST(ReadFile, ReadsAFileAndRefusesAFolder) {
  Folder folder;
  WriteFile(folder.Path("Main.d"), "main.o: main.c\r\n");
  MakeFolder(folder.Path("dir.d"));
  SystemParts platform;
  std::string bytes;
  const auto take = [&bytes](std::string_view piece) {
    bytes.append(piece);
    return true;
  };

  EXPECT_EQ(platform.files.ReadFile(folder.Path("MAIN.D"), take).status, FileRead::Status::kRead);
  EXPECT_EQ(bytes, "main.o: main.c\r\n");
  EXPECT_EQ(platform.files.ReadFile(folder.Path("dir.d"), take).status,
            FileRead::Status::kNotRegular);
  EXPECT_EQ(platform.files.ReadFile(folder.Path("none.d"), take).status,
            FileRead::Status::kMissing);
}

}  // namespace
}  // namespace velm::platform_test
