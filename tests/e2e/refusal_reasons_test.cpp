// Every file velm cannot write is named with the reason: what stands at the
// name first, else the system's own text. One case per reason, each on the
// writer it is most likely to meet.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <functional>
#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "e2e/e2e_support.h"
#include "e2e/project_fixture_support.h"

namespace velm::e2e {
namespace {

// One module compiled by `true` and linked by `true`; with /L nothing is
// compiled, so the link stage is the first to write.
constexpr const char* kScript =
    "/* BEGIN MAKE\n'  true\n'  true\n'  begin c\n'    main.c\n'end make\n*/\n";

class RefusalFixture : public ProjectFolder {
 public:
  RefusalFixture() {
    // Other users may pass through to the project (the two-user case).
    chmod(root_.path().c_str(), 0755);
    WriteFile(InProject("main.c"), kScript);
  }
  ~RefusalFixture() {
    if (mounted_) umount2(project_.c_str(), MNT_DETACH);
    if (held_ >= 0) close(held_);
  }
  RefusalFixture(const RefusalFixture&) = delete;
  RefusalFixture& operator=(const RefusalFixture&) = delete;

  // velm in the project through /bin/sh, so that a case may set a limit.
  RunResult Make(const std::string& options, const std::string& shell_prefix) const {
    return RunProgram(
        "/bin/sh",
        {.arguments = {"-c", shell_prefix + "exec \"$0\" main.c " + options, VELM_BINARY},
         .working_directory = project_,
         .environment = {"PATH=/usr/bin:/bin", "TZ=UTC"},
         .timeout_seconds = 30,
         .pid_file = ""});
  }

  // The project on a file system of its own, with no room left: root only.
  bool FillTheDisk() {
    if (geteuid() != 0) return false;
    if (mount("velm-test", project_.c_str(), "tmpfs", 0, "size=256k") != 0) return false;
    mounted_ = true;
    WriteFile(InProject("main.c"), kScript);
    // Filled to the last block; the directory itself keeps its entries.
    const int fill = open(InProject("fill").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::string block(4096, 'x');
    while (write(fill, block.data(), block.size()) > 0) {
    }
    close(fill);
    return true;
  }

  // Another run's hold on VELM.RSP, as it holds it while its linker runs.
  void HoldResponseFile() {
    held_ = open(InProject("VELM.RSP").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held_, 0);
    ASSERT_EQ(flock(held_, LOCK_EX), 0);
  }

  // `nobody` plants the file in the project, made sticky and writable to all.
  bool PlantAsNobody(const std::string& name) {
    if (geteuid() != 0 || getpwnam("nobody") == nullptr) return false;
    chmod(project_.c_str(), 01777);
    const RunResult planted = RunProgram(
        "/usr/sbin/runuser",
        {.arguments = {"-u", "nobody", "--", "/bin/sh", "-c", "printf planted > " + name},
         .working_directory = project_,
         .environment = {"PATH=/usr/bin:/bin"},
         .timeout_seconds = 30,
         .pid_file = ""});
    return Ending(planted) == "exit 0";
  }

 private:
  bool mounted_ = false;
  int held_ = -1;
};

struct ReasonCase {
  const char* name;
  // Puts what stands at the name in place; false when this machine cannot
  // (not root, say), and the case is skipped.
  std::function<bool(RefusalFixture&)> plant;
  std::string options;
  std::string shell_prefix;
  std::string shown;  // velm's output, the seconds masked
};

class RefusalReasonTest : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(RefusalReasonTest, NamesTheFileAndWhy) {
  const ReasonCase& c = GetParam();
  RefusalFixture fixture;
  if (!c.plant(fixture)) GTEST_SKIP() << "needs root and a tmpfs";

  const RunResult result = fixture.Make(c.options, c.shell_prefix);

  EXPECT_EQ(WithSecondsMasked(result.output), c.shown);
}

bool Link(RefusalFixture& fixture, const char* name, const char* target) {
  return symlink(target, fixture.InProject(name).c_str()) == 0;
}

const std::string kLinked = LinkBlock() + kCompletionReport;

INSTANTIATE_TEST_SUITE_P(
    Reasons, RefusalReasonTest,
    ::testing::Values(
        ReasonCase{"ResponseFileIsASymbolicLink",
                   [](RefusalFixture& f) { return Link(f, "VELM.RSP", "main.c"); }, "/L", "",
                   FatalStopLine("Cannot write VELM.RSP: it is a symbolic link")},
        ReasonCase{"LogIsASymbolicLink",
                   [](RefusalFixture& f) { return Link(f, ".velm_log", "elsewhere"); }, "/L", "",
                   LinkBlock() + "Error:  Cannot write .velm_log: it is a symbolic link\r\n" +
                       kCompletionReport},
        ReasonCase{
            "ResponseFileIsAFifo",
            [](RefusalFixture& f) { return mkfifo(f.InProject("VELM.RSP").c_str(), 0644) == 0; },
            "/L", "", FatalStopLine("Cannot write VELM.RSP: it is not a regular file")},
        ReasonCase{
            "LogIsADirectory",
            [](RefusalFixture& f) { return mkdir(f.InProject(".velm_log").c_str(), 0755) == 0; },
            "/L", "",
            LinkBlock() + "Error:  Cannot write .velm_log: it is not a regular file\r\n" +
                kCompletionReport},
        ReasonCase{"ResponseFileIsTheScript",
                   [](RefusalFixture& f) {
                     return rename(f.InProject("main.c").c_str(),
                                   f.InProject("VELM.RSP").c_str()) == 0 &&
                            Link(f, "main.c", "VELM.RSP");
                   },
                   "/L", "", FatalStopLine("Cannot write VELM.RSP: it is the script file")},
        ReasonCase{"ResponseFileOfAnotherUser",
                   [](RefusalFixture& f) { return f.PlantAsNobody("VELM.RSP"); }, "/L", "",
                   FatalStopLine("Cannot write VELM.RSP: it belongs to another user")},
        ReasonCase{"ResponseFileOfAnotherRun",
                   [](RefusalFixture& f) {
                     f.HoldResponseFile();
                     return true;
                   },
                   "/L", "", FatalStopLine("Cannot write VELM.RSP: another velm run is using it")},
        ReasonCase{"DatabaseOnAFullDisk", [](RefusalFixture& f) { return f.FillTheDisk(); },
                   "/2/D/L", "",
                   FatalStopLine("Cannot write compile_commands.json: No space left on device")},
        ReasonCase{"ResponseFileOnAFullDisk", [](RefusalFixture& f) { return f.FillTheDisk(); },
                   "/L", "",
                   "Error:  Cannot write .velm_log: No space left on device\r\n" +
                       FatalStopLine("Cannot write VELM.RSP: No space left on device")},
        ReasonCase{"DatabaseBeyondTheFileSizeLimit", [](RefusalFixture&) { return true; }, "/2/D/L",
                   "ulimit -f 0; ",
                   FatalStopLine("Cannot write compile_commands.json: File too large")}),
    test_support::CaseName());

}  // namespace
}  // namespace velm::e2e
