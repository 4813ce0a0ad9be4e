// Name lookup with the letter-case fallback, on a small tree in a fresh
// temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/files.h"
#include "common/temp_dir.h"
#include "platform/parts/system_files.h"
#include "velm_link/name_lookup.h"

namespace velm::link {
namespace {

// The tests share one tree, built once before the first of them. They only look names up; a test
// that added or removed an entry would change what the others find.
class NameLookupTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<test_support::TempDir>();
    root_ = dir_->path() + "/";
    // Main.o and mAIN.o differ only in letter case, as do lib and Lib below, so the tree needs a
    // case-sensitive file system to hold them apart.
    for (const char* file : {"main.obj", "Main.o", "mAIN.o", "sub/util.o", "lib/x.a"}) {
      const std::filesystem::path path = root_ + file;
      std::filesystem::create_directories(path.parent_path());
      test_support::WriteFile(path, "x");
    }
    std::filesystem::create_directory(root_ + "Lib");  // empty, before "lib"
    std::filesystem::create_directory(root_ + "out");
    // The target does not exist, so the name is listed in the directory yet leads to no file; the
    // lookup must report it missing in either letter case.
    std::filesystem::create_symlink(root_ + "nowhere", root_ + "dangling");
  }
  static void TearDownTestSuite() { dir_.reset(); }

  static std::unique_ptr<test_support::TempDir> dir_;
  static std::string root_;
};
std::unique_ptr<test_support::TempDir> NameLookupTest::dir_;
std::string NameLookupTest::root_;

TEST_F(NameLookupTest, FindsExactThenFirstCaseInsensitiveMatch) {
  const struct {
    const char* written;
    const char* found;  // nullptr: missing
  } cases[] = {
      {"main.obj", "main.obj"},
      {"MAIN.OBJ", "main.obj"},
      {"MAIN.O", "Main.o"},          // byte order: "M" before "m"
      {"SUB/UTIL.O", "sub/util.o"},  // every component
      {"./SUB/../MAIN.OBJ", "./sub/../main.obj"},
      {"lib/X.A", "lib/x.a"},  // the exact "lib" wins over "Lib"
      {"LIB/X.A", nullptr},    // "Lib" comes first; no backtracking
      {"dangling", nullptr},
      {"DANGLING", nullptr},
      {"nothing", nullptr},
  };
  SystemFiles files;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    // The root is passed exactly as it is on disk, so only the part after it puts the letter-case
    // fallback to the test.
    const std::optional<std::string> found = FindExisting(files, root_ + c.written);
    // A null expectation has to branch off here, because adding a null char pointer to a
    // std::string is undefined.
    if (c.found == nullptr) {
      EXPECT_EQ(found, std::nullopt);
    } else {
      EXPECT_EQ(found, root_ + c.found);
    }
  }
}

TEST_F(NameLookupTest, OutputKeepsItsOwnNameInAFoundDirectory) {
  const struct {
    const char* written;
    const char* used;
  } cases[] = {
      {"MAIN.OBJ", "main.obj"},  // an existing file is replaced
      {"OUT/PROG.EXE", "out/PROG.EXE"},
      {"PROG.EXE", "PROG.EXE"},
      {"NEW/PROG.EXE", "NEW/PROG.EXE"},
  };
  SystemFiles files;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(OutputName(files, root_ + c.written), root_ + c.used);
  }
}

}  // namespace
}  // namespace velm::link
