// A run cut short by something unexpected (an exception out of a part)
// ends as a fatal stop ends it: the commands it started are ended and
// waited for, the response file goes, a line says why, and the status is 1.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <new>
#include <string>

#include "common/files.h"
#include "common/temp_dir.h"
#include "platform/posix/system_calls.h"
#include "platform/system.h"

namespace velm {
namespace {

using test_support::EntryExists;
using test_support::ReadFile;
using test_support::TempDir;

TEST(UnexpectedEnd, EndsTheCommandsRemovesTheResponseFileAndSaysWhy) {
  TempDir dir;
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::filesystem::current_path(dir.path());
    System system(0, nullptr);
    if (!system.files().CreateOutputFile("VELM.RSP").ok()) _exit(2);
    // A compile that leaves a process of its own behind in its group.
    system.commands().StartCommand("sleep 60 & echo $! >sleeper.pid; wait", {});
    while (ReadFile("sleeper.pid").value_or("").empty()) usleep(10000);
    // The part fails in the middle of a lookup, as when memory runs out.
    system_calls.stat = [](const char*, struct stat*) -> int { throw std::bad_alloc(); };
    try {
      system.files().FindEntry("main.c");
    } catch (const std::bad_alloc&) {
      system.EndUnexpectedly([&] { system.console().WriteText(" Out of memory.\r\n"); });
    }
    _exit(3);
  }
  close(out[1]);
  std::string said;
  char chunk[256];
  for (ssize_t got; (got = read(out[0], chunk, sizeof chunk)) > 0;) {
    said.append(chunk, static_cast<std::size_t>(got));
  }
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);

  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(said, " Out of memory.\r\n");
  EXPECT_FALSE(EntryExists(dir.Path("VELM.RSP")));
  const pid_t sleeper = std::stoi(ReadFile(dir.Path("sleeper.pid")).value_or("0"));
  EXPECT_EQ(kill(sleeper, 0), -1) << "the command's process outlived velm";
  EXPECT_EQ(errno, ESRCH);
}

}  // namespace
}  // namespace velm
