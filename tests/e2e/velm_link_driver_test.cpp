// velm-link end to end, on how it runs the compiler driver: arguments past
// what one command line holds go in a response file of its own, which the
// driver reads and which is gone after the run, also when a signal ends
// velm-link; the command that failed is shown as the shell takes it; the
// driver it finds, or the message that none was; velm-link++ links C++.
#ifdef VELM_LINK_BINARY

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/files.h"
#include "common/process_runner.h"
#include "common/temp_dir.h"
#include "e2e/e2e_support.h"
#include "e2e/real_tools.h"

// Runs velm-link as a child process, in most tests with a fake driver named by CC that writes the
// arguments it got into files the test reads back. Such a test writes VELM.RSP, starts velm-link
// through Link with a changed copy of the test's environment, and then compares the exit status,
// standard error, the recorded arguments and what is left in TMPDIR. Arguments are forced off the
// command line in two ways: one argument too long for exec, or an environment filled until little
// room is left. The tests with a real compiler look at the linked program or at the compiler's own
// message instead.
extern char** environ;

namespace velm::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::Launch;
using test_support::ProcessResult;
using test_support::RunProcess;
using Argv = std::vector<std::string>;

// "NAME=value" sets NAME; "NAME" alone unsets it; the last change of a
// name counts.
using Changes = std::vector<std::string>;

// Without a '=' find gives npos and substr keeps the whole text, so "CC" and "CC=cc" both have the
// name "CC".
std::string Name(const std::string& change) { return change.substr(0, change.find('=')); }

// The map holds one entry a name, so a later change overwrites an earlier one; nullopt marks a
// name that is to be unset.
std::vector<std::string> ChangedEnvironment(const Changes& changes) {
  std::map<std::string, std::optional<std::string>> changed;
  for (const std::string& change : changes) {
    changed[Name(change)] =
        change.find('=') != std::string::npos ? std::optional<std::string>(change) : std::nullopt;
  }
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // A name with a change is left out here whether it is set or unset; the new value is added
    // below, so the child does not see the old one beside it.
    if (changed.count(Name(*entry)) == 0) environment.emplace_back(*entry);
  }
  for (const auto& [name, variable] : changed) {
    if (variable) environment.push_back(*variable);
  }
  return environment;
}

// The whole of what the driver was given, arguments NUL-ended as it
// records them.
Argv Recorded(const std::string& path) {
  // A file that cannot be read gives an empty list, which then fails the comparison in the test.
  Argv arguments;
  const std::string bytes = ReadFile(path).value_or("");
  for (std::size_t begin = 0; begin < bytes.size();) {
    // Relies on a NUL after the last argument too, so that begin ends up at the size of the file.
    // Empty arguments are kept: "a", NUL, NUL gives "a" and "".
    const std::size_t end = bytes.find('\0', begin);
    arguments.push_back(bytes.substr(begin, end - begin));
    begin = end + 1;
  }
  return arguments;
}

// The longest argument Linux passes, 32 pages, is one byte short of this.
std::size_t TooLongForOneArgument() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) * 32; }

// Variables that leave less than `room` bytes of what exec takes for the
// arguments, however short: each one shorter than an argument may be.
Changes FillingTheEnvironment(std::size_t room) {
  // Linux caps the room for arguments and environment at 6 MiB, even where a large stack limit
  // would give more, so the smaller of the two values counts.
  constexpr std::size_t kLinuxArgumentSpace = 6 * 1024 * 1024;
  const std::size_t space =
      std::min(static_cast<std::size_t>(sysconf(_SC_ARG_MAX)), kLinuxArgumentSpace);
  std::size_t used = 0;
  // The nine bytes are the ending NUL and an eight-byte pointer, which count against the same room
  // as the text.
  for (char** entry = environ; *entry != nullptr; ++entry) used += std::strlen(*entry) + 9;
  Changes filling;
  // Stopping at 256 keeps the unsigned subtractions below from wrapping. With 1000 bytes left, the
  // variable gets 872 characters, 904 are taken off, and the loop ends with 96.
  for (std::size_t left = space - used - room; left > 256;) {
    const std::size_t length = std::min<std::size_t>(left - 128, 64 * 1024);
    filling.push_back("VELM_TEST_FILLING" + std::to_string(filling.size()) + "=" +
                      std::string(length, 'f'));
    // The 32 bytes cover the name, its number, the '=', the NUL and the pointer: 17 + 2 + 1 + 1 +
    // 8 = 29 for a two-digit number.
    left -= length + 32;
  }
  return filling;
}

// A tool on PATH (or at a path) run in the directory with the test's
// environment.
ProcessResult RunTool(const Argv& argv, const std::string& directory) {
  Launch launch;
  launch.file = argv.front();
  // Lets a bare name such as "cc" be looked up on PATH; Link leaves this unset because it is given
  // a path.
  launch.search_path = true;
  launch.argv = argv;
  launch.environment = ChangedEnvironment({});
  launch.working_directory = directory;
  return RunProcess(launch);
}

// Gives each test a folder of its own, with a subfolder that velm-link gets as TMPDIR, so a file
// found there afterwards was left by the run. Cases looped over inside one test share the folder,
// and files of an earlier case are still there in the next.
class VelmLinkDriverTest : public ::testing::Test {
 protected:
  // The folder has to exist before velm-link runs, since it is where the response file is written.
  VelmLinkDriverTest() { MakeDirectory(temporary_); }

  void Write(const std::string& name, const std::string& bytes) {
    const fs::path path = fs::path(dir_.path()) / name;
    fs::create_directories(path.parent_path());
    WriteFile(path.string(), bytes);
  }

  // The response file for these objects, each an empty file, the run file
  // PROG and the options.
  void WriteResponseFile(const Argv& objects, const std::string& options) {
    // Objects are joined by a '+' at the line end, and the last one goes without: {"a.o", "b.o"}
    // gives "a.o+", "b.o", then the PROG line with the options and a line with ';'.
    std::string text;
    for (const std::string& object : objects) {
      const fs::path path = fs::path(dir_.path()) / object;
      fs::create_directories(path.parent_path());
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // A failed ASSERT leaves just this method; the calling test goes on, with VELM.RSP as it was
      // before.
      ASSERT_GE(fd, 0) << path;
      close(fd);
      // Comparing addresses, not names, finds the last element even if the same name is listed
      // twice.
      text += object + (&object == &objects.back() ? "\r\n" : "+\r\n");
    }
    Write("VELM.RSP", text + "PROG " + options + "\r\n;\r\n");
  }

  // velm-link in the directory, with TMPDIR the folder temporary_ and the
  // changes to the test's environment.
  ProcessResult Link(const Changes& changes,
                     std::function<void(pid_t, std::string&)> while_running = {},
                     const std::string& program = VELM_LINK_BINARY) {
    // TMPDIR goes first so that a TMPDIR among the caller's changes wins, as the NoTemporaryFolder
    // case needs.
    Changes all = {"TMPDIR=" + temporary_};
    all.insert(all.end(), changes.begin(), changes.end());
    Launch launch;
    launch.file = program;
    launch.argv = {program, "@VELM.RSP"};
    launch.environment = ChangedEnvironment(all);
    launch.working_directory = dir_.path();
    // Standard error is kept apart so that tests can compare velm-link's messages exactly.
    launch.error_apart = true;
    launch.timeout = std::chrono::seconds(60);
    launch.while_running = std::move(while_running);
    ProcessResult result = RunProcess(launch);
    EXPECT_FALSE(result.timed_out);
    return result;
  }

  // CC for the fake driver: it records into "record" and ends as told.
  static std::string FakeDriver(const std::string& ending) {
    // CC holds several words here, so these tests also need velm-link to split its value. "record"
    // is relative to the working directory, and an ending of "3" makes the driver exit with 3.
    return std::string("CC=") + VELM_FAKE_DRIVER + " record " + ending;
  }

  // The order is whatever the directory gives, which does not matter while the result is compared
  // with an empty list.
  Argv TemporaryFiles() const {
    Argv names;
    for (const auto& entry : fs::directory_iterator(temporary_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // What the driver had as arguments: the driver's own three words and one
  // response file of velm-link's in the temporary folder, gone since.
  void ExpectResponseFileWasGiven() {
    // "record.argv" has the arguments as exec passed them, without the driver's own words;
    // "record" has them with the response file read in.
    const Argv given = Recorded(dir_.Path("record.argv"));
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0].rfind("@" + temporary_ + "/velm-link-", 0), 0u) << given[0];
    EXPECT_EQ(TemporaryFiles(), Argv{});
  }

  // Must stay declared before temporary_, whose initializer calls dir_.Path.
  TempDir dir_;
  const std::string temporary_ = dir_.Path("tmp");
};

TEST_F(VelmLinkDriverTest, LinksTwoHundredThousandObjectsThroughAResponseFile) {
  // More than twice what one command line holds on Linux.
  Argv objects;
  for (int i = 1; i <= 200000; ++i) {
    // The longest name, "m200000.o", takes nine characters and the NUL.
    char name[16];
    std::snprintf(name, sizeof name, "m%06d.o", i);
    objects.push_back(name);
  }
  WriteResponseFile(objects, "-lm");

  const ProcessResult link = Link({FakeDriver("0")});

  ASSERT_EQ(link.ExitStatus(), 0) << link.error_output;
  EXPECT_EQ(link.error_output, "");
  Argv expected = objects;
  expected.insert(expected.end(), {"-o", "PROG", "-lm"});
  // Compared inside EXPECT_TRUE, so a mismatch says that the lists differ but prints no names.
  EXPECT_TRUE(Recorded(dir_.Path("record")) == expected);
  ExpectResponseFileWasGiven();
}

TEST_F(VelmLinkDriverTest, HandsArgumentsPastTheCommandLineOverByteForByte) {
  // With 4 KiB pages this is 6 + 131072 characters, so exec would refuse it however empty the
  // command line is otherwise.
  const std::string long_option = "-Wl,--" + std::string(TooLongForOneArgument(), 'x');
  const Argv tricky = {"a b.o",   "it's.o",       "say \"hi\".o", "back\\slash.o", "tab\there.o",
                       "$HOME.o", "semi;colon.o", "-dash.o",      "@at.o",         "star*.o"};
  Argv many_long;
  // Each name is about 220 bytes, far below the limit for one argument. It is the sum, some 28 KB
  // against the 16 KiB left by the environment, that calls for the response file.
  for (int i = 0; i < 128; ++i) {
    many_long.push_back("dir with blanks/" + std::to_string(i) + std::string(200, 'n') + ".o");
  }
  const struct {
    const char* name;
    Argv objects;
    std::string options;
    Changes changes;
    // Names that begin with '-' or '@' are expected with "./" in front, since a driver would
    // otherwise take them for an option or a response file.
    Argv expected_objects;  // as the driver gets them
  } cases[] = {
      {"AnArgumentLongerThanOneMayBe", {"main.o"}, long_option, {}, {"main.o"}},
      {"NamesWithBlanksQuotesAndBackslashes",
       tricky,
       long_option,
       {},
       {"a b.o", "it's.o", "say \"hi\".o", "back\\slash.o", "tab\there.o", "$HOME.o",
        "semi;colon.o", "./-dash.o", "./@at.o", "star*.o"}},
      {"AnEnvironmentThatLeavesNoRoom", many_long, "-lm", FillingTheEnvironment(16 * 1024),
       many_long},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteResponseFile(c.objects, c.options);
    Changes changes = c.changes;
    changes.push_back(FakeDriver("0"));

    const ProcessResult link = Link(changes);

    ASSERT_EQ(link.ExitStatus(), 0) << link.error_output;
    Argv expected = c.expected_objects;
    // The options go in as one argument, which holds as long as no case has a blank in its
    // options.
    expected.insert(expected.end(), {"-o", "PROG", c.options});
    EXPECT_EQ(Recorded(dir_.Path("record")), expected);
    ExpectResponseFileWasGiven();
  }
}

TEST_F(VelmLinkDriverTest, ARealCompilerReadsTheResponseFile) {
  Write("main.c", "#include <stdio.h>\nint main(void) { puts(\"linked\"); return 0; }\n");
  Write("empty.c", "");
  // The main module, and empty ones under names too long together for the
  // room the environment leaves.
  Argv objects = {"it's a \"dir\" \\x/ma in.o"};
  // One folder name is 210 characters with its slash, so 16 of them make 3360. Three such objects
  // come to about 10 KB, more than the 8 KiB left, while each path stays under Linux's limit of
  // 4096.
  const std::string deep = "folder \"" + std::string(200, 'd') + "\"/";
  for (int i = 0; i < 3; ++i) {
    std::string name;
    for (int depth = 0; depth < 16; ++depth) name += deep;
    objects.push_back(name + "empty " + std::to_string(i) + ".o");
  }
  // The compiler runs with the test's unfilled environment and relative names, so it has room for
  // these long paths on its command line.
  const auto compile = [&](const std::string& source, const std::string& object) {
    fs::create_directories(fs::path(dir_.Path(object)).parent_path());
    const ProcessResult compiled = RunTool({"cc", "-c", source, "-o", object}, dir_.path());
    EXPECT_EQ(compiled.ExitStatus(), 0) << compiled.output;
  };
  compile("main.c", objects[0]);
  // The extra objects define nothing, so they can be linked beside main without a clash.
  for (std::size_t i = 1; i < objects.size(); ++i) compile("empty.c", objects[i]);
  std::string text;
  for (const std::string& object : objects) text += object + "+\r\n";
  // Cuts the last "+\r\n", three characters, and ends the list with a plain line end.
  // WriteResponseFile cannot serve here, as it would empty the compiled objects.
  Write("VELM.RSP", text.substr(0, text.size() - 3) + "\r\nPROG \r\n;\r\n");

  const ProcessResult link = Link(FillingTheEnvironment(8 * 1024));

  ASSERT_EQ(link.ExitStatus(), 0) << link.error_output;
  EXPECT_EQ(TemporaryFiles(), Argv{});
  const ProcessResult program = RunTool({dir_.Path("PROG")}, dir_.path());
  EXPECT_EQ(program.output, "linked\n");
}

TEST_F(VelmLinkDriverTest, ShowsTheWholeCcCommandAfterCcsOwnMessages) {
  Write("main.c", "int main(void) { return 0; }\n");
  const ProcessResult compiled = RunTool({"cc", "-c", "main.c"}, dir_.path());
  ASSERT_EQ(compiled.ExitStatus(), 0) << compiled.output;
  // The object is named in upper case, and the command shown below has main.o, the name the file
  // really has.
  Write("VELM.RSP", "MAIN.O\r\nPROG -O2 -lnosuchlib\r\n;\r\n");

  // Unsets CC, so velm-link falls back to cc, the word the expected command begins with.
  const ProcessResult link = Link({"CC"});

  EXPECT_EQ(link.ExitStatus(), 1);
  const std::string shown = "velm-link: command was: cc main.o -o PROG -O2 -lnosuchlib\n";
  // Makes sure there is text before the command, and keeps the subtraction in the next line from
  // wrapping.
  ASSERT_GT(link.error_output.size(), shown.size());
  EXPECT_EQ(link.error_output.substr(link.error_output.size() - shown.size()), shown);
  // cc's own message comes first.
  EXPECT_LT(link.error_output.find("nosuchlib"), link.error_output.size() - shown.size())
      << link.error_output;
}

TEST_F(VelmLinkDriverTest, TheFailedCommandShownRunsTheSameInTheShell) {
  const Argv tricky = {"a b.o",   "it's.o",           "say \"hi\".o", "back\\slash.o",
                       "$HOME.o", "semi;colon&amp.o", "~tilde.o",     "#hash.o",
                       "star*.o", "tab\there.o"};
  WriteResponseFile(tricky, "-Wl,-rpath,'$ORIGIN' -lm");

  // A driver that exits with 3 makes velm-link show its command and hand the same status on.
  const ProcessResult link = Link({FakeDriver("3")});

  EXPECT_EQ(link.ExitStatus(), 3);
  const std::string prefix = "velm-link: command was: ";
  ASSERT_EQ(link.error_output.rfind(prefix, 0), 0u) << link.error_output;
  ASSERT_EQ(link.error_output.back(), '\n');
  const std::string command =
      link.error_output.substr(prefix.size(), link.error_output.size() - prefix.size() - 1);
  EXPECT_EQ(command.find('\n'), std::string::npos);
  const Argv linked = Recorded(dir_.Path("record.argv"));
  // The four further arguments are -o, PROG, the -rpath option and -lm.
  EXPECT_EQ(linked.size(), tricky.size() + 4);

  // Without this the comparison below could pass on the record of the first run.
  fs::remove(dir_.Path("record.argv"));
  // The command carries the driver's own words "record 3" too, so the shell run writes the same
  // file and ends with the same status.
  const ProcessResult again = RunTool({"/bin/sh", "-c", command}, dir_.path());
  EXPECT_EQ(again.ExitStatus(), 3);
  EXPECT_EQ(Recorded(dir_.Path("record.argv")), linked);
}

TEST_F(VelmLinkDriverTest, TheCommandShownForAResponseFileIsTheWholeOne) {
  const std::string long_option = "-Wl,--" + std::string(TooLongForOneArgument(), 'x');
  WriteResponseFile({"a b.o", "c.o"}, long_option);

  const ProcessResult link = Link({FakeDriver("1")});

  EXPECT_EQ(link.ExitStatus(), 1);
  // The arguments are shown themselves, not the @file, which is gone by the time anyone could run
  // the command again. The name with a blank is quoted, c.o is not.
  EXPECT_EQ(link.error_output, std::string("velm-link: command was: ") + VELM_FAKE_DRIVER +
                                   " record 1 'a b.o' c.o -o PROG " + long_option + "\n");
  ExpectResponseFileWasGiven();
}

TEST_F(VelmLinkDriverTest, ASignalThatEndsVelmLinkDeletesItsResponseFile) {
  const std::string long_option = "-Wl,--" + std::string(TooLongForOneArgument(), 'x');
  const struct {
    const char* name;
    int signal;
    bool to_group;  // as Ctrl-C or a hang-up reaches velm-link and the driver
  } cases[] = {
      {"Terminate", SIGTERM, false},
      {"HangUp", SIGHUP, false},
      {"HangUpOfTheGroup", SIGHUP, true},
      {"Interrupt", SIGINT, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteResponseFile({"main.o"}, long_option);
    // The callback waits for this file to appear; one left by the case before would send the
    // signal too early.
    fs::remove(dir_.Path("record"));
    const std::string record = dir_.Path("record");

    // Polls for at most ten seconds, well inside Link's limit of 60, and then sends the signal in
    // any case.
    const ProcessResult link = Link({FakeDriver("wait")}, [&](pid_t pid, std::string&) {
      // The driver has read the response file once it has recorded.
      for (int waited = 0; !EntryExists(record) && waited < 10000; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      // A negative pid addresses the process group with that number, so velm-link has to be the
      // leader of its own group.
      kill(c.to_group ? -pid : pid, c.signal);
    });

    // velm-link must end by the signal itself, not exit with a status that stands for it.
    EXPECT_EQ(link.Signal(), c.signal);
    EXPECT_EQ(Recorded(record), (Argv{"main.o", "-o", "PROG", long_option}));
    EXPECT_EQ(TemporaryFiles(), Argv{});
  }
}

TEST_F(VelmLinkDriverTest, SaysWhatItTriedWhenItFindsNoDriver) {
  Write("main.o", "");
  const std::string cxx = fs::path(VELM_LINK_BINARY).parent_path() / "velm-link++";
  // The only folder on this PATH is the empty temporary one, so neither cc nor c++ is found.
  const std::string empty_path = "PATH=" + temporary_;
  // A CC with a slash is a path, so its message does not say "on PATH". The C++ case sets CC=cc to
  // show that velm-link++ does not fall back to it.
  const struct {
    const char* name;
    std::string program;
    std::string options;
    Changes changes;
    std::string message;
  } cases[] = {
      {"NoCc",
       VELM_LINK_BINARY,
       "",
       {"CC", empty_path},
       "velm-link: cannot find a C compiler: tried $CC (unset), cc on PATH\n"},
      {"NoCcOfTheVariable",
       VELM_LINK_BINARY,
       "",
       {"CC=nosuchcc -m64"},
       "velm-link: cannot find a C compiler: tried $CC (nosuchcc -m64) on PATH\n"},
      {"NoFileOfTheVariable",
       VELM_LINK_BINARY,
       "",
       {"CC=./nosuchcc"},
       "velm-link: cannot find a C compiler: tried $CC (./nosuchcc)\n"},
      {"NoCxx",
       cxx,
       "",
       {"CXX", "CC=cc", empty_path},
       "velm-link++: cannot find a C++ compiler: tried $CXX (unset), c++ on PATH\n"},
      {"NoTemporaryFolder",
       VELM_LINK_BINARY,
       "-Wl,--" + std::string(TooLongForOneArgument(), 'x'),
       {FakeDriver("0"), "TMPDIR=" + temporary_ + "/none"},
       "velm-link: cannot write a response file in " + temporary_ +
           "/none: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written directly because main.o is already there; MAIN.O finds it under its lower-case name.
    Write("VELM.RSP", "MAIN.O\r\nPROG " + c.options + "\r\n;\r\n");
    const ProcessResult link = Link(c.changes, {}, c.program);
    EXPECT_EQ(link.ExitStatus(), 1);
    EXPECT_EQ(link.error_output, c.message);
    // Tells most in the last case, where a working driver is named but must not be started without
    // its response file.
    EXPECT_FALSE(EntryExists(dir_.Path("record")));
  }
}

TEST_F(VelmLinkDriverTest, VelmLinkPlusPlusLinksACxxProgramWithoutAWordInTheEnvironment) {
  UseUtcLocalTime();
  // The make script in the comment names velm-link++ as the linker. The program uses iostream and
  // std::string, so its link needs the C++ standard library, which a plain C driver does not add.
  Write("main.cpp",
        "/* BEGIN MAKE\n"
        "   '  c++ -c -O2\n"
        "   '  velm-link++ -O2\n"
        "   '  begin c\n"
        "   '    main.cpp -o main.o\n"
        "   '    greeting.cpp -o greeting.o\n"
        "   '  begin o\n"
        "   'end make\n"
        "*/\n"
        "#include <iostream>\n"
        "#include <string>\n"
        "std::string Greeting();\n"
        "int main() { std::cout << Greeting() << std::endl; }\n");
  Write("greeting.cpp",
        "#include <string>\n"
        "std::string Greeting() { return std::string(\"hello from \") + \"C++\"; }\n");

  const RunResult made = RunWithRealTools(dir_.path(), {"main.cpp", "/2"});

  ASSERT_EQ(Ending(made), "exit 0") << made.output;
  RunOptions options;
  options.working_directory = dir_.path();
  const RunResult program = RunProgram(dir_.Path("main.EXE"), options);
  EXPECT_EQ(Ending(program), "exit 0");
  EXPECT_EQ(program.output, "hello from C++\n");
}

}  // namespace
}  // namespace velm::e2e

#endif  // VELM_LINK_BINARY
