// velm-link.exe under Wine: it reads velm's response file, finds the files
// it names as the file system has them, and drives %CC% or the first of
// gcc, cc and clang on PATH, .exe or a .cmd run through cmd.exe with its
// arguments kept from cmd.exe's hands; arguments past what a command line
// holds go in a response file of its own; a failed driver is followed by
// the command it ran; velm-link++.exe drives the C++ compiler.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "e2e/e2e_support.h"
#include "pty_session.h"
#include "scratch_dir.h"
#include "wine/wine_project.h"

namespace velm::wine_tests {
namespace {

namespace fs = std::filesystem;

const std::string kCxxExe = (fs::path(VELM_LINK_EXE).parent_path() / "velm-link++.exe").string();

// CC for the test helper as a compiler driver: it records into driver.txt
// and exits with the status.
std::string HelperDriver(int status) {
  return WindowsPath(VELM_TEST_HELPER) + " driver driver.txt " + std::to_string(status);
}

// A batch file that hands its arguments to the helper as a driver, as a
// wrapper of a compiler does, and exits with the helper's status.
std::string BatchDriver(int status) {
  return "@\"" + WindowsPath(VELM_TEST_HELPER) + "\" driver driver.txt " + std::to_string(status) +
         " %*\r\n@exit /b %errorlevel%\r\n";
}

// "A+\r\nB\r\nMAIN.EXE -s\r\n;\r\n": the objects, the run file MAIN.EXE and
// the option -s.
std::string ResponseFileFor(const std::vector<std::string>& objects) {
  std::string text;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    text += objects[i] + (i + 1 < objects.size() ? "+\r\n" : "\r\n");
  }
  return text + "MAIN.EXE -s\r\n;\r\n";
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class WineVelmLinkDriverTest : public ::testing::Test {
 protected:
  WineVelmLinkDriverTest() { e2e::MakeDirectory(dir_.Path("bin")); }

  void WriteObjects(const std::vector<std::string>& objects) {
    for (const std::string& object : objects) e2e::WriteFile(dir_.Path(object), "object");
    e2e::WriteFile(dir_.Path("VELM.RSP"), ResponseFileFor(objects));
  }

  // The program (velm-link.exe unless named) on @VELM.RSP in the directory,
  // with the folder bin first on PATH, the variables of `unix_variables` as
  // Wine passes them on, and the folder tmp as the temporary folder (set by
  // cmd.exe, since Wine gives Windows programs a TMP of its own).
  RunResult Link(const std::vector<std::string>& unix_variables,
                 const std::string& exe = VELM_LINK_EXE) {
    e2e::MakeDirectory(dir_.Path("tmp"));
    std::vector<std::string> environment = WineEnvironment();
    environment.push_back("WINEPATH=" + WindowsPath(dir_.Path("bin")));
    environment.insert(environment.end(), unix_variables.begin(), unix_variables.end());
    const std::string temporary = WindowsPath(dir_.Path("tmp"));
    const std::string line =
        "set TMP=" + temporary + "& set TEMP=" + temporary + "& " + WindowsPath(exe) + " @VELM.RSP";
    RunResult result =
        e2e::RunProgram(WINE, {{"cmd", "/c", line}, dir_.path(), environment, 60, ""});
    EXPECT_FALSE(result.timed_out);
    EXPECT_TRUE(fs::is_empty(dir_.Path("tmp"))) << "a response file was left behind";
    return result;
  }

  std::string Recorded(const std::string& suffix = "") const {
    return e2e::ReadFile(dir_.Path("driver.txt" + suffix)).value_or("");
  }

  e2e::TempDir dir_;
};

struct LinkCase {
  const char* name;
  std::vector<std::string> files;  // in the project besides VELM.RSP
  bool cc_set;                     // else CC is unset and velm-link looks for gcc, cc, clang
  std::string output;
  std::string ending;
  std::string driver_arguments;  // one per line; empty: the driver did not run
};

// Cases print as their label when a test fails.
using test_support::PrintTo;

class WineVelmLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(WineVelmLinkTest, LinksWhatTheResponseFileNames) {
  const LinkCase& c = GetParam();
  e2e::TempDir dir;
  e2e::WriteFile(dir.Path("VELM.RSP"), "MAIN.OBJ+\r\nUTIL.OBJ\r\nMAIN.EXE -s\r\n;\r\n");
  for (const std::string& file : c.files) e2e::WriteFile(dir.Path(file), "object");
  std::vector<std::string> environment = WineEnvironment();
  if (c.cc_set) {
    environment.push_back("CC=" + WindowsPath(VELM_TEST_HELPER) + " record driver.txt");
  }

  const RunResult result =
      e2e::RunProgram(WINE, {{VELM_LINK_EXE, "@VELM.RSP"}, dir.path(), environment, 60, ""});

  EXPECT_EQ(result.output, c.output);
  EXPECT_EQ(e2e::Ending(result), c.ending);
  EXPECT_EQ(e2e::ReadFile(dir.Path("driver.txt")).value_or(""), c.driver_arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WineVelmLinkTest,
    ::testing::Values(
        // util.obj is found as it is written on disk.
        LinkCase{"DrivesCc",
                 {"MAIN.OBJ", "util.obj"},
                 true,
                 "",
                 "exit 0",
                 "MAIN.OBJ\nutil.obj\n-o\nMAIN.EXE\n-s\n"},
        LinkCase{"MissingObject",
                 {"MAIN.OBJ"},
                 true,
                 "velm-link: cannot find object UTIL.OBJ\r\n",
                 "exit 1",
                 ""},
        LinkCase{"WithoutCcItSaysWhichCompilersItTried",
                 {"MAIN.OBJ", "UTIL.OBJ"},
                 false,
                 "velm-link: cannot find a C compiler: tried %CC% (unset), gcc, cc, clang on "
                 "PATH\r\n",
                 "exit 1",
                 ""}),
    test_support::CaseName());

TEST_F(WineVelmLinkDriverTest, StopsBeforeTheDriverRuns) {
  e2e::WriteFile(dir_.Path("bin/cc.cmd"), BatchDriver(0));
  const struct {
    const char* name;
    std::vector<std::string> objects;
    std::vector<std::string> variables;
    std::string exe;
    std::string output;
  } cases[] = {
      {"NoCompilerOfCc",
       {"MAIN.OBJ"},
       {"CC=nosuchcc -m64"},
       VELM_LINK_EXE,
       "velm-link: cannot find a C compiler: tried %CC% (nosuchcc -m64) on PATH\r\n"},
      {"NoCxxCompiler",
       {"MAIN.OBJ"},
       {},
       kCxxExe,
       "velm-link++: cannot find a C++ compiler: tried %CXX% (unset), g++, c++, clang++ on "
       "PATH\r\n"},
      {"PercentForABatchFile",
       {"MAIN.OBJ", "50%.OBJ"},
       {},
       VELM_LINK_EXE,
       "velm-link: cannot run cc: cmd.exe would change the argument 50%.OBJ on its way to the "
       "batch file " +
           WindowsPath(dir_.Path("bin")) + "\\cc.cmd: it holds %\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteObjects(c.objects);

    const RunResult result = Link(c.variables, c.exe);

    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(e2e::Ending(result), "exit 1");
    EXPECT_EQ(Recorded(), "");
  }
}

TEST_F(WineVelmLinkDriverTest, RunsABatchFileWithItsArgumentsOutOfCmdsHands) {
  // Names Windows allows that cmd.exe would act on outside quotes.
  const std::vector<std::string> objects = {"MAIN.OBJ", "a&b.OBJ", "c^d.OBJ",    "(e).OBJ",
                                            "f!g.OBJ",  "h i.OBJ", "j,k;l=m.OBJ"};
  const struct {
    const char* name;
    std::string batch;  // in bin
    std::vector<std::string> variables;
  } cases[] = {
      {"CcOnPath", "cc.cmd", {}},
      {"ClangWhenNoGccNorCc", "clang.bat", {}},
      {"CcNamingABatchFileOnPath", "mycc.cmd", {"CC=mycc"}},
      {"CcNamingABatchFileByItsPath", "wrap.cmd", {"CC=" + WindowsPath(dir_.Path("bin/wrap.cmd"))}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.Path("bin"));
    e2e::MakeDirectory(dir_.Path("bin"));
    e2e::WriteFile(dir_.Path("bin/" + c.batch), BatchDriver(0));
    WriteObjects(objects);

    const RunResult result = Link(c.variables);

    EXPECT_EQ(result.output, "");
    EXPECT_EQ(e2e::Ending(result), "exit 0");
    std::vector<std::string> expected = objects;
    expected.insert(expected.end(), {"-o", "MAIN.EXE", "-s"});
    EXPECT_EQ(Recorded(), Lines(expected));
  }
}

TEST_F(WineVelmLinkDriverTest, ArgumentsPastTheCommandLineGoInAResponseFile) {
  // 3,000 names of ten characters are more than the 32,767 characters of a
  // command line; 800 more than the 8,191 cmd.exe reads.
  const struct {
    const char* name;
    int objects;
    std::vector<std::string> variables;
  } cases[] = {
      {"Program", 3000, {"CC=" + HelperDriver(0)}},
      {"BatchFile", 800, {}},
  };
  e2e::WriteFile(dir_.Path("bin/cc.cmd"), BatchDriver(0));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> objects;
    for (int i = 0; i < c.objects; ++i) objects.push_back("M" + std::to_string(10000 + i) + ".OBJ");
    objects.push_back("a b.OBJ");
    WriteObjects(objects);

    const RunResult result = Link(c.variables);

    EXPECT_EQ(result.output, "");
    EXPECT_EQ(e2e::Ending(result), "exit 0");
    std::vector<std::string> expected = objects;
    expected.insert(expected.end(), {"-o", "MAIN.EXE", "-s"});
    EXPECT_EQ(Recorded(), Lines(expected));
    const std::string given = Recorded(".argv");
    EXPECT_EQ(given.rfind("@" + WindowsPath(dir_.Path("tmp")) + "\\velm-link-", 0), 0u) << given;
    EXPECT_EQ(given.find('\n'), given.size() - 1) << given;
  }
}

TEST_F(WineVelmLinkDriverTest, AFailedDriverIsFollowedByTheWholeCommand) {
  std::vector<std::string> many;
  for (int i = 0; i < 3000; ++i) many.push_back("M" + std::to_string(10000 + i) + ".OBJ");
  std::string many_words;
  for (const std::string& object : many) many_words += " " + object;
  const struct {
    const char* name;
    std::vector<std::string> objects;
    std::string shown_objects;
  } cases[] = {
      {"OnTheCommandLine", {"MAIN.OBJ", "a&b c.OBJ"}, " MAIN.OBJ \"a&b c.OBJ\""},
      {"InAResponseFile", many, many_words},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteObjects(c.objects);

    const RunResult result = Link({"CC=" + HelperDriver(3)});

    EXPECT_EQ(e2e::Ending(result), "exit 3");
    EXPECT_EQ(result.output, "velm-link: command was: " + HelperDriver(3) + c.shown_objects +
                                 " -o MAIN.EXE -s\r\n");
  }
}

TEST_F(WineVelmLinkDriverTest, VelmLinkPlusPlusDrivesTheCxxCompiler) {
  WriteObjects({"MAIN.OBJ"});
  const struct {
    const char* name;
    std::string batch;
    std::vector<std::string> variables;
  } cases[] = {
      {"CxxOnPath", "c++.cmd", {"CC=" + HelperDriver(5)}},
      {"CxxVariable", "wrap.cmd", {"CXX=wrap"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::WriteFile(dir_.Path("bin/" + c.batch), BatchDriver(0));

    const RunResult result = Link(c.variables, kCxxExe);

    EXPECT_EQ(result.output, "");
    EXPECT_EQ(e2e::Ending(result), "exit 0");
    EXPECT_EQ(Recorded(), "MAIN.OBJ\n-o\nMAIN.EXE\n-s\n");
  }
}

TEST(WineVelmLinkHelpTest, NamesTheManualBesideThePrograms) {
  const RunResult result =
      e2e::RunProgram(WINE, {{VELM_LINK_EXE, "--help"}, "/", WineEnvironment(), 60, ""});

  EXPECT_EQ(e2e::Ending(result), "exit 0");
  EXPECT_EQ(result.output,
            "Usage: velm-link @RESPONSEFILE\r\n"
            "Links the objects and libraries that a response file in velm's layout\r\n"
            "names, with the C compiler driver %CC% (else gcc, cc or clang on PATH).\r\n"
            "See velm-link.txt.\r\n");
}

// Under a pseudo-terminal, so that the helper has a console to send Ctrl-C
// to. Wine 8 ends a process by Ctrl-C with status 0: what counts is that
// the file is gone.
TEST(WineVelmLinkCtrlCTest, DeletesTheResponseFileWhenNoProgramTakesCtrlC) {
  terminal_tests::ScratchDir dir;

  const terminal_tests::RunResult run = terminal_tests::RunInTerminal(
      {{VELM_TEST_HELPER, "ctrl-c-with-argument-file", WindowsPath(dir.path())},
       dir.path(),
       {},
       "",
       WINE});

  ASSERT_FALSE(run.timed_out);
  EXPECT_NE(run.output.find("made " + WindowsPath(dir.path()) + "\\velm-link-"), std::string::npos)
      << run.output;
  constexpr int kNotEnded = 3;
  EXPECT_NE(run.exit_status, kNotEnded);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace velm::wine_tests
