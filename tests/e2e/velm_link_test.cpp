// velm-link end to end: real objects and an ar library linked by the
// machine's C compiler driver, the driver's outcome handed on, and the
// faults that stop velm-link before the driver runs.
#ifdef VELM_LINK_BINARY

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;  // as waitpid gives it
  std::string out;
  std::string err;
};

class VelmLinkTest : public testing::Test {
 protected:
  void Write(const std::string& name, const std::string& bytes, bool executable = false) {
    const fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    if (executable) fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
  }

  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // Runs argv in the temporary directory; cc, when given, is the value of CC.
  RunResult Run(const std::vector<std::string>& argv, const char* cc = nullptr) {
    const fs::path out = dir_ / ".out";
    const fs::path err = dir_ / ".err";
    const pid_t pid = fork();
    if (pid == 0) {
      const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (outFd < 0 || errFd < 0 || chdir(dir_.c_str()) != 0) _exit(126);
      dup2(outFd, STDOUT_FILENO);
      dup2(errFd, STDERR_FILENO);
      if (cc != nullptr) setenv("CC", cc, 1);
      std::vector<char*> pointers;
      for (const std::string& argument : argv) {
        pointers.push_back(const_cast<char*>(argument.c_str()));
      }
      pointers.push_back(nullptr);
      execvp(pointers[0], pointers.data());
      _exit(127);
    }
    RunResult result;
    waitpid(pid, &result.status, 0);
    result.out = Read(".out");
    result.err = Read(".err");
    fs::remove(out);
    fs::remove(err);
    return result;
  }

  void ExpectRuns(const std::vector<std::string>& argv) {
    const RunResult result = Run(argv);
    ASSERT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0)
        << argv.front() << " failed: " << result.err;
  }

  velm::test_support::TempDir temp_;
  const fs::path dir_ = temp_.path();
};

int ExitStatus(const RunResult& result) {
  return WIFEXITED(result.status) ? WEXITSTATUS(result.status) : -1;
}

TEST_F(VelmLinkTest, LinksObjectsAndLibraryIntoAProgramThatRuns) {
  Write("main.c",
        "#include <stdio.h>\n"
        "const char* Greeting(void);\n"
        "int Answer(void);\n"
        "int main(void) { printf(\"%s %d\\n\", Greeting(), Answer()); return 0; }\n");
  Write("util.c", "const char* Greeting(void) { return \"hello\"; }\n");
  Write("lib/answer.c", "int Answer(void) { return 42; }\n");
  ExpectRuns({"cc", "-c", "main.c", "-o", "main.obj"});
  ExpectRuns({"cc", "-c", "util.c", "-o", "util.obj"});
  ExpectRuns({"cc", "-c", "lib/answer.c", "-o", "lib/answer.o"});
  ExpectRuns({"ar", "rcs", "lib/answer.a", "lib/answer.o"});
  // As velm writes it for MAIN and UTIL with /M and one library, the names
  // in upper case as a script written for MS-DOS has them.
  Write("VELM.RSP", "MAIN.OBJ+\r\nUTIL.OBJ\r\nPROG.EXE \r\nPROG.MAP\r\nLIB/ANSWER.A\r\n");

  const RunResult link = Run({VELM_LINK_BINARY, "@VELM.RSP"});
  ASSERT_EQ(ExitStatus(link), 0) << link.err;
  EXPECT_EQ(link.err, "");
  EXPECT_TRUE(fs::exists(dir_ / "PROG.MAP"));

  const RunResult program = Run({"./PROG.EXE"});
  EXPECT_EQ(ExitStatus(program), 0);
  EXPECT_EQ(program.out, "hello 42\n");
}

TEST_F(VelmLinkTest, HandsOnTheDriversArgumentsAndExitStatus) {
  Write("main.obj", "");
  Write("fakecc",
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > args\nexit 3\n",
        true);
  Write("VELM.RSP", "MAIN.OBJ\r\nPROG.EXE -lm -s\r\n;\r\n");

  const RunResult link = Run({VELM_LINK_BINARY, "@VELM.RSP"}, "./fakecc");
  EXPECT_EQ(ExitStatus(link), 3);
  EXPECT_EQ(Read("args"), "main.obj\n-o\nPROG.EXE\n-lm\n-s\n");
}

TEST_F(VelmLinkTest, EndsByTheSignalThatEndedTheDriver) {
  Write("main.obj", "");
  Write("fakecc", "#!/bin/sh\nkill -TERM $$\n", true);
  Write("VELM.RSP", "MAIN.OBJ\r\nPROG.EXE \r\n;\r\n");

  const RunResult link = Run({VELM_LINK_BINARY, "VELM.RSP"}, "./fakecc");
  ASSERT_TRUE(WIFSIGNALED(link.status));
  EXPECT_EQ(WTERMSIG(link.status), SIGTERM);
  EXPECT_EQ(link.err, "velm-link: ./fakecc was ended by signal 15 (Terminated)\n");
}

TEST_F(VelmLinkTest, StopsWithMessageBeforeTheDriverRuns) {
  Write("main.obj", "");
  Write("adir/.keep", "");
  Write("fakecc", "#!/bin/sh\ntouch ran\n", true);
  Write("GONE.RSP", "MAIN.OBJ+\r\nGONE.OBJ\r\nPROG.EXE \r\n\r\nNOLIB.A\r\n");
  Write("SLASH.RSP", "MAIN.OBJ\r\nPROG.EXE /NOE\r\n;\r\n");
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{}, "Usage: velm-link @RESPONSEFILE\n"},
      {{"@NOSUCH.RSP"}, "velm-link: cannot read NOSUCH.RSP: No such file or directory\n"},
      {{"@adir"}, "velm-link: cannot read adir: Is a directory\n"},
      {{"@GONE.RSP"},
       "velm-link: cannot find object GONE.OBJ\nvelm-link: cannot find library NOLIB.A\n"},
      {{"@SLASH.RSP"},
       "velm-link: option /NOE is not understood (options begin with \"-\")\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {VELM_LINK_BINARY};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(argv.back());
    const RunResult link = Run(argv, "./fakecc");
    EXPECT_EQ(ExitStatus(link), 1);
    EXPECT_EQ(link.err.substr(0, c.message.size()), c.message);
    EXPECT_FALSE(fs::exists(dir_ / "ran"));
  }
}

}  // namespace

#endif  // VELM_LINK_BINARY
