// Why a file velm writes could not be written, as the POSIX platform tells
// it: what stands at the name first, then the system's own text for the call
// that failed, put in through the table of system calls.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "common/labelled_cases.h"
#include "platform/posix/system_calls.h"
#include "platform/system_parts.h"
#include "posix/posix_test_support.h"

namespace velm {
namespace {

// Another run's hold on the file, while a case lasts.
int held_by_another_run = -1;

// Puts the system's own calls back, whatever a case changed.
class WriteReasonTest {
 protected:
  ~WriteReasonTest() {
    system_calls = kSystemCalls;
    if (held_by_another_run >= 0) close(std::exchange(held_by_another_run, -1));
  }
  TempDir dir_;
};

template <int kError>
ssize_t FailingWrite(int, const void*, std::size_t) {
  errno = kError;
  return -1;
}

template <int kError>
int FailingClose(int fd) {
  ::close(fd);
  errno = kError;
  return -1;
}

struct OutputCase {
  const char* label;
  // Puts in place what stands at the name, or a fault; the platform given
  // has a script open (main.c), which a case may open in its place.
  void (*prepare)(const std::string& path, SystemParts& platform);
  std::string reason;
};

class OutputFileReasonTest : public WriteReasonTest, public testing::TestWithParam<OutputCase> {};

TEST_P(OutputFileReasonTest, IsWhatStandsAtTheNameElseTheSystemsText) {
  const std::string path = dir_.Path("VELM.RSP");
  WriteFile(dir_.Path("main.c"), "script");
  SystemParts platform;
  ASSERT_TRUE(platform.files.OpenInputFile(dir_.Path("main.c")));
  GetParam().prepare(path, platform);

  FileWrite write = platform.files.CreateOutputFile(path);
  if (write.ok()) {
    platform.files.WriteOutput("MAIN.OBJ\r\n");
    write = platform.files.CloseOutputFile();
  }

  EXPECT_EQ(write.failure, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, OutputFileReasonTest,
    testing::Values(
        OutputCase{"SymbolicLink",
                   [](const std::string& path, SystemParts&) {
                     ASSERT_EQ(symlink("elsewhere", path.c_str()), 0);
                   },
                   "it is a symbolic link"},
        OutputCase{
            "Directory",
            [](const std::string& path, SystemParts&) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); },
            "it is not a regular file"},
        OutputCase{
            "Fifo",
            [](const std::string& path, SystemParts&) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); },
            "it is not a regular file"},
        OutputCase{"ScriptFile",
                   [](const std::string& path, SystemParts& platform) {
                     WriteFile(path, "script");
                     ASSERT_TRUE(platform.files.OpenInputFile(path));
                   },
                   "it is the script file"},
        OutputCase{"SecondName",
                   [](const std::string& path, SystemParts&) {
                     WriteFile(path + ".other", "");
                     ASSERT_EQ(link((path + ".other").c_str(), path.c_str()), 0);
                   },
                   std::strerror(EMLINK)},
        OutputCase{"HeldByAnotherRun",
                   [](const std::string& path, SystemParts&) {
                     held_by_another_run = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                     ASSERT_EQ(flock(held_by_another_run, LOCK_EX), 0);
                   },
                   "another velm run is using it"},
        OutputCase{"FolderRefusesTheFile",
                   [](const std::string&, SystemParts&) {
                     system_calls.open = [](const char*, int, mode_t) {
                       errno = EACCES;
                       return -1;
                     };
                   },
                   std::strerror(EACCES)},
        OutputCase{
            "DiskFull",
            [](const std::string&, SystemParts&) { system_calls.write = FailingWrite<ENOSPC>; },
            "No space left on device"},
        OutputCase{
            "FileSizeLimit",
            [](const std::string&, SystemParts&) { system_calls.write = FailingWrite<EFBIG>; },
            "File too large"},
        OutputCase{"CloseFails",
                   [](const std::string&, SystemParts&) { system_calls.close = FailingClose<EIO>; },
                   std::strerror(EIO)}),
    test_support::CaseName());

// compile_commands.json may be a link the user made to the file a build
// folder holds. In a folder anyone may write to (sticky, as /tmp), a link
// of another user is followed only as the system follows one there: when
// it belongs to velm's user or to the folder's owner; else it could send
// the write to any file this user may replace.
struct LinkOwnerCase {
  const char* label;
  uid_t link_owner;
  bool followed;
};

class ReplacedLinkOwnerTest : public testing::TestWithParam<LinkOwnerCase> {};

TEST_P(ReplacedLinkOwnerTest, ALinkInAFolderAnyoneMayWriteIsFollowedAsTheSystemFollowsIt) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  const LinkOwnerCase& c = GetParam();
  TempDir dir;
  const std::string shared = dir.Path("shared");
  ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string target = dir.Path("target.json");
  WriteFile(target, "the user's own");
  const std::string link = shared + "/compile_commands.json";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(lchown(link.c_str(), c.link_owner, c.link_owner), 0);
  SystemParts platform;

  const FileWrite written =
      platform.files.WriteFileAtomically(link, "[]\n", Files::LinkAtName::kFollowed);

  if (c.followed) {
    EXPECT_TRUE(written.ok()) << *written.failure;
    EXPECT_EQ(ReadFile(target), "[]\n");
  } else {
    EXPECT_EQ(written.failure, "it belongs to another user");
    EXPECT_EQ(ReadFile(target), "the user's own");
  }
  struct stat entry {};
  ASSERT_EQ(lstat(link.c_str(), &entry), 0);
  EXPECT_TRUE(S_ISLNK(entry.st_mode)) << "the link is left in place";
}

INSTANTIATE_TEST_SUITE_P(Owners, ReplacedLinkOwnerTest,
                         testing::Values(LinkOwnerCase{"VelmsUser", 0, true},
                                         LinkOwnerCase{"AnotherUser", 65534, false}),
                         test_support::CaseName());

struct ReplaceCase {
  const char* label;
  void (*prepare)(const std::string& path);
  std::string reason;
};

class ReplaceReasonTest : public WriteReasonTest, public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceReasonTest, IsWhatStandsAtTheNameElseTheSystemsText) {
  const std::string path = dir_.Path(".velm_log");
  SystemParts platform;
  GetParam().prepare(path);

  EXPECT_EQ(platform.files.WriteFileAtomically(path, "log", Files::LinkAtName::kRefused).failure,
            GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, ReplaceReasonTest,
    testing::Values(
        ReplaceCase{
            "SymbolicLink",
            [](const std::string& path) { ASSERT_EQ(symlink("elsewhere", path.c_str()), 0); },
            "it is a symbolic link"},
        ReplaceCase{"Directory",
                    [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); },
                    "it is not a regular file"},
        ReplaceCase{"DiskFull",
                    [](const std::string&) { system_calls.write = FailingWrite<ENOSPC>; },
                    "No space left on device"},
        ReplaceCase{"FileSizeLimit",
                    [](const std::string&) { system_calls.write = FailingWrite<EFBIG>; },
                    "File too large"},
        ReplaceCase{"CloseFails",
                    [](const std::string&) { system_calls.close = FailingClose<EIO>; },
                    std::strerror(EIO)},
        ReplaceCase{"RenameRefused",
                    [](const std::string&) {
                      system_calls.rename = [](const char*, const char*) {
                        errno = EXDEV;
                        return -1;
                      };
                    },
                    std::strerror(EXDEV)}),
    test_support::CaseName());

}  // namespace
}  // namespace velm
