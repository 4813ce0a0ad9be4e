// velm-link end to end: real objects and an ar library linked by the
// machine's C compiler driver, the driver's outcome handed on, and the
// faults that stop velm-link before the driver runs.
#ifdef VELM_LINK_BINARY

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/process_runner.h"
#include "common/temp_dir.h"

// Runs velm-link on small response files, first with the real cc and ar, then with shell scripts
// in place of the compiler driver. Each test fills a temporary folder through Write, starts
// velm-link there through Run, and checks the wait status, standard error and the files the driver
// left. A script named by CC shows what velm-link passed to it, how its end is handed on, or, by
// leaving no file, that it did not run.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace velm::test_support;

// Keeps the raw wait status, so a test can tell an exit from an end by a signal.
struct RunResult {
  int status = -1;  // as waitpid gives it
  std::string out;
  std::string err;
};

// Holds the temporary folder that serves as working directory for everything Run starts, so names
// in the tests and response files are relative to it.
class VelmLinkTest : public testing::Test {
 protected:
  void Write(const std::string& name, const std::string& bytes, bool executable = false) {
    const fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    if (executable) {
      WriteExecutable(path, bytes);
    } else {
      WriteFile(path, bytes);
    }
  }

  // A missing file reads as empty, so a driver that did not run shows up as a failed comparison.
  std::string Read(const std::string& name) const { return ReadFile(dir_ / name).value_or(""); }

  // Runs argv, searched on PATH, in the temporary directory with the test's
  // environment; cc, when given, is the value of CC.
  RunResult Run(const std::vector<std::string>& argv, const char* cc = nullptr) {
    Launch launch;
    launch.file = argv.front();
    launch.search_path = true;
    launch.argv = argv;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      // An inherited CC is dropped only when the test gives its own, so the child does not get
      // two. Without one, the CC of the test's environment passes through.
      if (cc == nullptr || std::string(*entry).rfind("CC=", 0) != 0) {
        launch.environment.emplace_back(*entry);
      }
    }
    if (cc != nullptr) launch.environment.push_back(std::string("CC=") + cc);
    launch.working_directory = dir_;
    launch.error_apart = true;
    launch.timeout = std::chrono::seconds(60);
    const ProcessResult ended = RunProcess(launch);
    EXPECT_FALSE(ended.timed_out) << argv.front() << " did not end";
    return {ended.wait_status, ended.output, ended.error_output};
  }

  // A failed ASSERT ends this method but not the test that called it.
  void ExpectRuns(const std::vector<std::string>& argv) {
    const RunResult result = Run(argv);
    ASSERT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0)
        << argv.front() << " failed: " << result.err;
  }

  TempDir temp_;
  // Initialized from temp_, so it must stay declared after it.
  const fs::path dir_ = temp_.path();
};

// An end by a signal gives -1, which no real exit status, 0 to 255, can equal.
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
  // Answer() is found only in this library, so the link succeeds only if velm-link hands the
  // library on.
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
  // An empty file is enough: velm-link checks that the object exists, and the script does not read
  // it.
  Write("main.obj", "");
  // Writes one argument a line into "args", so the test sees their order and how "-lm -s" was
  // split.
  Write("fakecc", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > args\nexit 3\n",
        true);
  Write("VELM.RSP", "MAIN.OBJ\r\nPROG.EXE -lm -s\r\n;\r\n");

  const RunResult link = Run({VELM_LINK_BINARY, "@VELM.RSP"}, "./fakecc");
  EXPECT_EQ(ExitStatus(link), 3);
  EXPECT_EQ(Read("args"), "main.obj\n-o\nPROG.EXE\n-lm\n-s\n");
}

TEST_F(VelmLinkTest, EndsByTheSignalThatEndedTheDriver) {
  Write("main.obj", "");
  // The shell sends the signal to itself, so velm-link sees its driver killed, not exiting with a
  // status.
  Write("fakecc", "#!/bin/sh\nkill -TERM $$\n", true);
  Write("VELM.RSP", "MAIN.OBJ\r\nPROG.EXE \r\n;\r\n");

  // The response file is named without '@' here and is read all the same.
  const RunResult link = Run({VELM_LINK_BINARY, "VELM.RSP"}, "./fakecc");
  // velm-link passes the signal on by ending from it too, after its two lines on standard error.
  ASSERT_TRUE(WIFSIGNALED(link.status));
  EXPECT_EQ(WTERMSIG(link.status), SIGTERM);
  EXPECT_EQ(link.err,
            "velm-link: ./fakecc was ended by signal 15 (Terminated)\n"
            "velm-link: command was: ./fakecc main.obj -o PROG.EXE\n");
}

TEST_F(VelmLinkTest, StopsWithMessageBeforeTheDriverRuns) {
  Write("main.obj", "");
  Write("adir/.keep", "");
  // The file "ran" would betray a started driver. It is not removed between cases, so one wrong
  // start fails the later cases as well.
  Write("fakecc", "#!/bin/sh\ntouch ran\n", true);
  // One object and one library are missing, with an empty map line between; both must be told in a
  // single run.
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
      {{"@SLASH.RSP"}, "velm-link: option /NOE is not understood (options begin with \"-\")\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {VELM_LINK_BINARY};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(argv.back());
    const RunResult link = Run(argv, "./fakecc");
    EXPECT_EQ(ExitStatus(link), 1);
    // Compares just the beginning, so text after the expected message is allowed.
    EXPECT_EQ(link.err.substr(0, c.message.size()), c.message);
    EXPECT_FALSE(fs::exists(dir_ / "ran"));
  }
}

}  // namespace

#endif  // VELM_LINK_BINARY
