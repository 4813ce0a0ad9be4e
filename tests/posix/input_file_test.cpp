// The script file, and the files velm keeps for itself, read through the
// platform on a real disk.

#include "platform/system_parts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
