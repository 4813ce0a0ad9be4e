// The response file on a real disk, on every system: written whole and
// deleted, and never written through an entry that is not velm's own
// single regular file.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/output_file_contract.h"

namespace velm::platform_test {

TEST(OutputFile, EmptiesAnExistingFileWritesAndDeletes) {
  Folder folder;
  const std::string path = folder.Path("VELM.RSP");
  WriteFile(path, "an older and longer content");
  SystemParts platform;

  ASSERT_TRUE(platform.files.CreateOutputFile(path).ok());
  EXPECT_TRUE(platform.files.WriteOutput("A.OBJ+\r\n").ok());
  EXPECT_TRUE(platform.files.CloseOutputFile().ok());
  EXPECT_EQ(ReadFile(path), "A.OBJ+\r\n");

  platform.files.RemoveOutputFile(path);
  EXPECT_FALSE(EntryExists(path));
  EXPECT_FALSE(OutputCleanupArmed()) << "cleanup still installed";
}

TEST_P(OutputRefusalTest, LeavesTheEntryAlone) {
  Folder folder;
  const std::string path = folder.Path("VELM.RSP");
  WriteFile(folder.Path("precious"), "keep me");
  SystemParts platform;
  GetParam().plant(folder, platform);
  const std::string identity = EntryIdentity(path);
  const std::optional<std::string> before = ReadFile(path);

  EXPECT_EQ(platform.files.CreateOutputFile(path).failure, GetParam().reason);
  EXPECT_FALSE(platform.files.WriteOutput("written").ok());
  platform.files.RemoveOutputFile(path);

  ASSERT_TRUE(EntryExists(path)) << "the entry was removed";
  EXPECT_EQ(EntryIdentity(path), identity);
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(ReadFile(folder.Path("precious")), "keep me");
}

INSTANTIATE_TEST_SUITE_P(
    Entries, OutputRefusalTest,
    testing::Values(RefusedCase{"Folder",
                                [](const Folder& folder, SystemParts&) {
                                  MakeFolder(folder.Path("VELM.RSP"));
                                },
                                "it is not a regular file"},
                    RefusedCase{"SecondName",
                                [](const Folder& folder, SystemParts&) {
                                  MakeSecondName(folder.Path("precious"), folder.Path("VELM.RSP"));
                                },
                                ErrorText(kTooManyLinks)},
                    // The script itself, named so: velm must not overwrite the file it
                    // reads.
                    RefusedCase{"TheInputFile",
                                [](const Folder& folder, SystemParts& platform) {
                                  WriteFile(folder.Path("VELM.RSP"), "'begin make\r\n");
                                  std::unique_ptr<InputFile> input =
                                      platform.files.OpenInputFile(folder.Path("VELM.RSP"));
                                  ASSERT_NE(input, nullptr);
                                  char buffer[64];
                                  input->Read(buffer, 64);
                                },
                                "it is the script file"}),
    test_support::CaseName());

// A file of another user is never opened for writing: it stays as it was.
TEST(OutputFile, AFileOfAnotherUserIsLeftAlone) {
  Folder folder;
  const std::string path = folder.Path("VELM.RSP");
  WriteFile(path, "planted");
  SystemParts platform;
  const std::unique_ptr<OwnedByAnotherUser> owned = GiveToAnotherUser(path);
  if (owned == nullptr) GTEST_SKIP() << "this run cannot give a file to another user";

  EXPECT_EQ(platform.files.CreateOutputFile(path).failure, "it belongs to another user");
  platform.files.RemoveOutputFile(path);

  EXPECT_EQ(ReadFile(path), "planted");
}

// Another run's file, held as that run holds it while its linker runs.
TEST(OutputFile, AFileAnotherRunHoldsIsLeftAlone) {
  Folder folder;
  const std::string path = folder.Path("VELM.RSP");
  WriteFile(path, "another run's");
  const std::unique_ptr<HeldByAnotherRun> held = HoldAsAnotherRun(path);
  SystemParts platform;

  EXPECT_EQ(platform.files.CreateOutputFile(path).failure, "another velm run is using it");
  platform.files.RemoveOutputFile(path);

  EXPECT_EQ(ReadFile(path), "another run's");
}

// A file put in place of the one velm created is not velm's to delete.
TEST(OutputFile, AReplacedFileIsLeftAlone) {
  Folder folder;
  const std::string path = folder.Path("VELM.RSP");
  SystemParts platform;
  ASSERT_TRUE(platform.files.CreateOutputFile(path).ok());
  ASSERT_TRUE(platform.files.CloseOutputFile().ok());

  MoveEntry(path, folder.Path("moved"));
  WriteFile(path, "another run's");
  platform.files.RemoveOutputFile(path);

  EXPECT_EQ(ReadFile(path), "another run's");
}

}  // namespace velm::platform_test
