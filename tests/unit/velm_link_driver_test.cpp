// How velm-link runs the compiler driver, on a fake of the programs: the
// response file of its own that carries arguments too many for a command
// line, the command it shows when the driver failed, and which driver it
// chooses by its name, the variable and the system.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/gnu_response_file.h"
#include "velm_link/argument_file_text.h"
#include "velm_link/command_text.h"
#include "velm_link/compiler_choice.h"
#include "velm_link/driver_run.h"

namespace velm::link {
namespace {

using Argv = std::vector<std::string>;
using test_support::BackslashRule;
using test_support::SplitGnuResponseText;

TEST(ArgumentFileTextTest, QuotesWhatTheReadersWouldSplitOrUnescape) {
  const struct {
    Argv arguments;
    std::string text;
  } cases[] = {
      {{}, ""},
      {{"main.o", "-o", "prog", "-Wl,-Map=prog.map"}, "main.o\n-o\nprog\n-Wl,-Map=prog.map\n"},
      {{"a b.o", "tab\there", "new\nline"}, "\"a b.o\"\n\"tab\there\"\n\"new\nline\"\n"},
      {{"it's.o", "say \"hi\".o"}, "\"it's.o\"\n\"say \\\"hi\\\".o\"\n"},
      {{"C:\\obj\\main.obj", "end\\"}, "\"C:\\\\obj\\\\main.obj\"\n\"end\\\\\"\n"},
      {{"$HOME", "`x`", "*", "50%", "a;b&c|d"}, "$HOME\n`x`\n*\n50%\na;b&c|d\n"},
      {{""}, "\"\"\n"},
      {{"\v\f\r"}, "\"\v\f\r\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ArgumentFileText(c.arguments), c.text);
  }
}

// The test above fixes the bytes written; this one fixes that they mean the same arguments to a
// reader of either kind, so the writer need not know which driver will read the file.
TEST(ArgumentFileTextTest, ReadsBackByteForByteWhicheverBackslashRuleTheReaderHas) {
  // The awkward mixes: a backslash right before a quote, a $, a backtick and a newline, places
  // where backslash rules may differ, and a leading @, which must come back as plain text.
  Argv arguments = {"plain.o", "a b",     "'",       "\"",        "\\",         "\\\"",
                    "'\\''",   "\\\\ \\", "@nested", "x\\$y\\`z", "line\\\nend"};
  // Byte 0 is left out, since it would end an argument handed to a program. Each other byte is
  // tried between plain characters and as a whole argument, 510 arguments in all. Bytes from 128
  // up are negative where char is signed, so this also covers a character test that would go wrong
  // on them.
  for (int byte = 1; byte < 256; ++byte) {
    arguments.push_back(std::string("<") + static_cast<char>(byte) + ">");
    arguments.push_back(std::string(1, static_cast<char>(byte)));
  }
  const std::string text = ArgumentFileText(arguments);
  EXPECT_EQ(SplitGnuResponseText(text, BackslashRule::kClassic), arguments);
  EXPECT_EQ(SplitGnuResponseText(text, BackslashRule::kShellLike), arguments);
}

TEST(CommandTextTest, QuotesAsTheSystemsShellTakesIt) {
  const struct {
    SystemFamily family;
    Argv argv;
    std::string text;
  } cases[] = {
      {SystemFamily::kPosix,
       {"cc", "main.o", "-o", "main.EXE", "-Wl,-Map=main.MAP", "-lm"},
       "cc main.o -o main.EXE -Wl,-Map=main.MAP -lm"},
      {SystemFamily::kPosix, {"/usr/bin/cc", "a+b@c%d:e_f.o"}, "/usr/bin/cc a+b@c%d:e_f.o"},
      {SystemFamily::kPosix,
       {"cc", "a b.o", "it's.o", "", "$HOME", "~/x", "#c", "*"},
       "cc 'a b.o' 'it'\\''s.o' '' '$HOME' '~/x' '#c' '*'"},
      {SystemFamily::kPosix, {"A=b", "A=b"}, "'A=b' A=b"},
      {SystemFamily::kPosix,
       {"cc", "say \"hi\"", "back\\slash", "tab\t", "a&b|c;d>e"},
       "cc 'say \"hi\"' 'back\\slash' 'tab\t' 'a&b|c;d>e'"},
      {SystemFamily::kWindows,
       {"gcc", "main.obj", "-o", "main.EXE", "-Wl,-Map=main.MAP"},
       "gcc main.obj -o main.EXE -Wl,-Map=main.MAP"},
      {SystemFamily::kWindows,
       {"gcc", "C:\\Program Files\\x.obj", "C:\\obj\\", "C:\\a b\\"},
       "gcc \"C:\\Program Files\\x.obj\" C:\\obj\\ \"C:\\a b\\\\\""},
      {SystemFamily::kWindows,
       {"gcc", "a&b", "c|d", "e<f>g", "h^i", "(j)", ""},
       "gcc \"a&b\" \"c|d\" \"e<f>g\" \"h^i\" \"(j)\" \"\""},
      {SystemFamily::kWindows,
       {"gcc", "-DX=\"y\"", "a\\\"b"},
       "gcc \"-DX=\\\"y\\\"\" \"a\\\\\\\"b\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CommandText(c.argv, c.family), c.text);
  }
}

TEST(CompilerChoiceTest, TheNameItWasStartedAsChoosesTheLanguage) {
  const struct {
    const char* argv0;
    Language language;
  } cases[] = {
      {"velm-link", Language::kC},
      {"/usr/bin/velm-link", Language::kC},
      {"velm-link++", Language::kCxx},
      {"/usr/local/bin/velm-link++", Language::kCxx},
      {"C:\\velm\\velm-link++.exe", Language::kCxx},
      {"velm-link++.EXE", Language::kCxx},
      {"C:\\VELM\\VELM-LINK++.EXE", Language::kCxx},
      {"velm-link.exe", Language::kC},
      {"velm-link++-1.24", Language::kC},
      {"/opt/velm-link++/velm-link", Language::kC},
      {"", Language::kC},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv0);
    EXPECT_EQ(LanguageOf(c.argv0), c.language);
  }
  EXPECT_EQ(ProgramName(Language::kC), "velm-link");
  EXPECT_EQ(ProgramName(Language::kCxx), "velm-link++");
}

// A variable that is unset or blank leaves the system's own list of drivers, and the text tells
// the two apart. A variable with a value replaces that list. "on PATH" is dropped when its first
// word is a path, which depends on the family: C:\mingw\gcc is a path on Windows but a plain name
// to look up on POSIX.
TEST(CompilerChoiceTest, SaysWhatWasTriedWhenNoDriverIsFound) {
  const struct {
    Language language;
    SystemFamily family;
    std::optional<std::string> value;
    std::string text;
  } cases[] = {
      {Language::kC, SystemFamily::kPosix, std::nullopt,
       "a C compiler: tried $CC (unset), cc on PATH"},
      {Language::kC, SystemFamily::kWindows, std::nullopt,
       "a C compiler: tried %CC% (unset), gcc, cc, clang on PATH"},
      {Language::kCxx, SystemFamily::kPosix, std::nullopt,
       "a C++ compiler: tried $CXX (unset), c++ on PATH"},
      {Language::kCxx, SystemFamily::kWindows, std::nullopt,
       "a C++ compiler: tried %CXX% (unset), g++, c++, clang++ on PATH"},
      {Language::kC, SystemFamily::kPosix, " \t", "a C compiler: tried $CC (empty), cc on PATH"},
      {Language::kC, SystemFamily::kPosix, "ccache gcc",
       "a C compiler: tried $CC (ccache gcc) on PATH"},
      {Language::kC, SystemFamily::kPosix, "./mycc -m64", "a C compiler: tried $CC (./mycc -m64)"},
      {Language::kC, SystemFamily::kPosix, "C:\\mingw\\gcc",
       "a C compiler: tried $CC (C:\\mingw\\gcc) on PATH"},
      {Language::kC, SystemFamily::kWindows, "C:\\mingw\\gcc",
       "a C compiler: tried %CC% (C:\\mingw\\gcc)"},
      {Language::kC, SystemFamily::kWindows, "tools/cc", "a C compiler: tried %CC% (tools/cc)"},
      {Language::kCxx, SystemFamily::kWindows, "clang++",
       "a C++ compiler: tried %CXX% (clang++) on PATH"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NotFoundText(ChoiceFor(c.language, c.family), c.family, c.value), c.text);
  }
}

// Programs as a test sets them up: the variables, the programs on PATH, how
// long a command line may be; what ran, and the response files it was
// given while it ran.
class FakePrograms final : public Programs {
 public:
  std::map<std::string, std::string> variables;
  std::map<std::string, std::string> on_path;  // name -> where it is found
  std::size_t longest_line = 1000;             // arguments' bytes, blanks between
  // Returned for any arguments at all, so a case sets the refusal directly instead of finding
  // arguments that would cause it.
  std::optional<std::string> refusal;
  // Left alone, this is an exit with status 0, as the short link's test relies on.
  ProgramOutcome outcome;
  std::string file_failure;  // not empty: no response file can be made

  // Names in the order they were looked up, found or not; it grows over the life of the fake and
  // is not cleared between runs.
  std::vector<std::string> searched;
  std::string program_run;
  Argv argv_run;
  std::map<std::string, std::string> files;  // the response files that exist
  std::string file_seen;                     // what the last run read from one

  // Unset gives no value, while a variable set to nothing gives an empty string; the message for a
  // missing driver depends on that difference.
  std::optional<std::string> EnvironmentValue(const std::string& name) override {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::string> FindProgram(const std::string& name) override {
    searched.push_back(name);
    const auto found = on_path.find(name);
    if (found == on_path.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::string> RefusedArguments(const std::string&, const Argv&) override {
    return refusal;
  }
  // Each argument counts one byte more than its size, the last one too, and a length equal to the
  // limit still fits. The names m0.o to m199.o alone take 50 + 540 + 700 = 1290, past the default
  // of 1000, so a request for 200 objects needs a response file and one for a few does not.
  bool FitsCommandLine(const std::string&, const Argv& argv) override {
    std::size_t length = 0;
    for (const std::string& argument : argv) length += argument.size() + 1;
    return length <= longest_line;
  }
  // Records the call even when the outcome set up is kNotRun, so a filled argv_run shows that a
  // start was tried, not that it succeeded. The argument list and its last word must not be empty.
  ProgramOutcome RunProgram(const std::string& program, const Argv& argv) override {
    program_run = program;
    argv_run = argv;
    const std::string& last = argv.back();
    // The contents are copied during the run because the file is expected to be gone once the
    // driver's run is over. The count comes first so that the lookup adds no entry to the map,
    // which would look like a file left behind.
    if (last.front() == '@' && files.count(last.substr(1)) != 0) file_seen = files[last.substr(1)];
    return outcome;
  }
  std::unique_ptr<ArgumentFile> CreateArgumentFile(std::string_view bytes,
                                                   std::string& failure) override {
    if (!file_failure.empty()) {
      failure = file_failure;
      return nullptr;
    }
    // Counted up before use, so the first file of a fake is /tmp/velm-link-1, the path a test
    // below expects.
    const std::string path = "/tmp/velm-link-" + std::to_string(++made_);
    files[path] = std::string(bytes);
    return std::make_unique<FakeFile>(files, path);
  }

 private:
  // The file exists for as long as this object does: its destructor takes the entry out of the
  // map. It holds a reference to the fake's map, so it must be destroyed before the fake is.
  class FakeFile final : public ArgumentFile {
   public:
    FakeFile(std::map<std::string, std::string>& files, std::string path)
        : files_(files), path_(std::move(path)) {}
    ~FakeFile() override { files_.erase(path_); }
    const std::string& Path() const override { return path_; }

   private:
    std::map<std::string, std::string>& files_;
    std::string path_;
  };

  // Not counted down when a file goes, so no path is used twice by one fake.
  int made_ = 0;
};

// The option comes last on the driver's command line, after the objects and the run file, so a
// test can tell from the last argument whether a response file was used.
LinkRequest Request(int objects, std::string option = "-lm") {
  LinkRequest request;
  for (int i = 0; i < objects; ++i) request.objects.push_back("m" + std::to_string(i) + ".o");
  request.run_file = "prog";
  request.link_options.push_back(std::move(option));
  return request;
}

// Each test gets a new FakePrograms, but the cases looped over inside one test share it, so what
// one case sets or records is there for the next.
class DriverRunTest : public testing::Test {
 protected:
  DriverRun Run(const LinkRequest& request, Language language = Language::kC,
                SystemFamily family = SystemFamily::kPosix) {
    return RunDriver(programs_, family, ChoiceFor(language, family), request);
  }

  FakePrograms programs_;
};

TEST_F(DriverRunTest, ShortLinkGoesOnTheCommandLineAndSaysNothing) {
  programs_.on_path["cc"] = "/usr/bin/cc";

  const DriverRun run = Run(Request(2));

  EXPECT_EQ(run.outcome.kind, ProgramOutcome::Kind::kExited);
  EXPECT_EQ(run.outcome.code, 0);
  EXPECT_EQ(run.messages, Argv{});
  EXPECT_EQ(programs_.program_run, "/usr/bin/cc");
  // The first word is the name the driver was looked up by, not the path it was found at, which
  // goes to RunProgram separately.
  EXPECT_EQ(programs_.argv_run, (Argv{"cc", "m0.o", "m1.o", "-o", "prog", "-lm"}));
}

// The words of CC stay on the command line, as the launcher must see gcc and -m64 itself; what
// follows them moves into the file.
TEST_F(DriverRunTest, ArgumentsPastTheCommandLineGoInAResponseFileGoneAfterTheRun) {
  programs_.variables["CC"] = "ccache gcc -m64";
  programs_.on_path["ccache"] = "/usr/bin/ccache";
  const LinkRequest request = Request(200);

  const DriverRun run = Run(request);

  EXPECT_EQ(run.messages, Argv{});
  EXPECT_EQ(programs_.program_run, "/usr/bin/ccache");
  EXPECT_EQ(programs_.argv_run, (Argv{"ccache", "gcc", "-m64", "@/tmp/velm-link-1"}));
  Argv tail(request.objects);
  tail.insert(tail.end(), {"-o", "prog", "-lm"});
  EXPECT_EQ(programs_.file_seen, ArgumentFileText(tail));
  // An empty map means RunDriver let go of the file object before it returned.
  EXPECT_TRUE(programs_.files.empty());
}

// "m0.o m1.o ..." for that many objects.
std::string ObjectWords(int objects) {
  std::string words;
  for (int i = 0; i < objects; ++i) words += (i > 0 ? " m" : "m") + std::to_string(i) + ".o";
  return words;
}

// The command is shown after a failed exit or a signal, where rerunning it by hand can help. An
// interrupt gives no message, and a driver that could not be started gives just the reason.
TEST_F(DriverRunTest, AFailedDriverIsFollowedByTheWholeCommandItRan) {
  programs_.on_path["cc"] = "/usr/bin/cc";
  const std::string short_command = "command was: cc m0.o -o prog '-Wl,--x y'";
  const struct {
    const char* name;
    ProgramOutcome outcome;
    int objects;
    Argv messages;
  } cases[] = {
      {"ExitStatus", {ProgramOutcome::Kind::kExited, 1}, 1, {short_command}},
      {"Signal",
       {ProgramOutcome::Kind::kSignaled, 9, "Killed"},
       1,
       {"cc was ended by signal 9 (Killed)", short_command}},
      // Every argument, not the response file that carried them.
      {"ResponseFileShowsEveryArgument",
       {ProgramOutcome::Kind::kExited, 1},
       300,
       {"command was: cc " + ObjectWords(300) + " -o prog '-Wl,--x y'"}},
      {"CtrlCNeedsNoWord", {ProgramOutcome::Kind::kInterrupted, 2}, 1, {}},
      {"NotStarted",
       {ProgramOutcome::Kind::kNotRun, 13, "Permission denied"},
       1,
       {"cannot run cc: Permission denied"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    programs_.outcome = c.outcome;
    const DriverRun run = Run(Request(c.objects, "-Wl,--x y"));
    EXPECT_EQ(run.outcome.kind, c.outcome.kind);
    EXPECT_EQ(run.outcome.code, c.outcome.code);
    EXPECT_EQ(run.messages, c.messages);
    // The cases have 1 or 300 objects, so 100 simply parts the short links from those past the
    // fake's limit.
    EXPECT_EQ(programs_.argv_run.back().front() == '@', c.objects > 100);
  }
}

// The search stops at the first driver found: with cc and clang on PATH, Windows looks for gcc,
// then cc, and does not ask for clang. An empty CC counts as unset, and CC has no say in a C++
// link. A variable that names a missing program is an error even when gcc could be found.
TEST_F(DriverRunTest, TriesTheSystemsDriversInOrderUnlessTheVariableNamesOne) {
  const struct {
    const char* name;
    Language language;
    SystemFamily family;
    std::map<std::string, std::string> variables;
    std::map<std::string, std::string> on_path;
    Argv searched;
    Argv argv;  // empty: none found
    std::string message;
  } cases[] = {
      {"PosixCc",
       Language::kC,
       SystemFamily::kPosix,
       {},
       {{"cc", "/usr/bin/cc"}},
       {"cc"},
       {"cc", "m0.o", "-o", "prog", "-lm"},
       ""},
      {"PosixCxx",
       Language::kCxx,
       SystemFamily::kPosix,
       {{"CC", "gcc"}},
       {{"c++", "/usr/bin/c++"}, {"gcc", "/usr/bin/gcc"}},
       {"c++"},
       {"c++", "m0.o", "-o", "prog", "-lm"},
       ""},
      {"PosixCxxVariable",
       Language::kCxx,
       SystemFamily::kPosix,
       {{"CXX", "clang++ -stdlib=libc++"}},
       {{"clang++", "/usr/bin/clang++"}},
       {"clang++"},
       {"clang++", "-stdlib=libc++", "m0.o", "-o", "prog", "-lm"},
       ""},
      {"WindowsCcWhenNoGcc",
       Language::kC,
       SystemFamily::kWindows,
       {},
       {{"cc", "C:\\bin\\cc.cmd"}, {"clang", "C:\\bin\\clang.exe"}},
       {"gcc", "cc"},
       {"cc", "m0.o", "-o", "prog", "-lm"},
       ""},
      {"WindowsClangLast",
       Language::kC,
       SystemFamily::kWindows,
       {{"CC", ""}},
       {{"clang", "C:\\bin\\clang.exe"}},
       {"gcc", "cc", "clang"},
       {"clang", "m0.o", "-o", "prog", "-lm"},
       ""},
      {"WindowsCxx",
       Language::kCxx,
       SystemFamily::kWindows,
       {},
       {{"clang++", "C:\\bin\\clang++.exe"}},
       {"g++", "c++", "clang++"},
       {"clang++", "m0.o", "-o", "prog", "-lm"},
       ""},
      {"WindowsNone",
       Language::kC,
       SystemFamily::kWindows,
       {},
       {},
       {"gcc", "cc", "clang"},
       {},
       "cannot find a C compiler: tried %CC% (unset), gcc, cc, clang on PATH"},
      {"VariableOnly",
       Language::kC,
       SystemFamily::kWindows,
       {{"CC", "mycc -x"}},
       {{"gcc", "C:\\bin\\gcc.exe"}},
       {"mycc"},
       {},
       "cannot find a C compiler: tried %CC% (mycc -x) on PATH"},
      {"PosixCxxNone",
       Language::kCxx,
       SystemFamily::kPosix,
       {},
       {{"cc", "/usr/bin/cc"}},
       {"c++"},
       {},
       "cannot find a C++ compiler: tried $CXX (unset), c++ on PATH"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fake of its own for each case, not the fixture's, because searched would otherwise still
    // hold the names of the cases before.
    FakePrograms programs;
    programs.variables = c.variables;
    programs.on_path = c.on_path;
    const DriverRun run =
        RunDriver(programs, c.family, ChoiceFor(c.language, c.family), Request(1));
    EXPECT_EQ(programs.searched, c.searched);
    // When no driver is found this compares two empty lists, which shows that RunProgram was not
    // called.
    EXPECT_EQ(programs.argv_run, c.argv);
    if (c.argv.empty()) {
      EXPECT_EQ(run.outcome.kind, ProgramOutcome::Kind::kNotRun);
      EXPECT_EQ(run.messages, Argv{c.message});
    } else {
      EXPECT_EQ(programs.program_run, c.on_path.at(c.argv.front()));
      EXPECT_EQ(run.messages, Argv{});
    }
  }
}

// These runs end as kNotRun before RunProgram is reached. The refusal comes out the same for 1
// object and for 200, and the third case needs 200, since a response file is asked for just when
// the line is too long.
TEST_F(DriverRunTest, StopsBeforeRunningWhatCannotBeHandedOver) {
  programs_.on_path["cc"] = "C:\\bin\\cc.cmd";
  const struct {
    const char* name;
    std::optional<std::string> refusal;
    std::string file_failure;
    int objects;
    std::string message;
  } cases[] = {
      // Whatever the length: the same link never runs one way and not another.
      {"RefusedShort", "cmd.exe would act on the % in 5%.o", "", 1,
       "cannot run cc: cmd.exe would act on the % in 5%.o"},
      {"RefusedLong", "cmd.exe would act on the % in 5%.o", "", 200,
       "cannot run cc: cmd.exe would act on the % in 5%.o"},
      {"NoResponseFile", std::nullopt, "/nowhere: No such file or directory", 200,
       "cannot write a response file in /nowhere: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    programs_.refusal = c.refusal;
    programs_.file_failure = c.file_failure;
    // The fake is shared by the cases, so the list is emptied for the check below to speak of this
    // case alone.
    programs_.argv_run.clear();
    const DriverRun run = Run(Request(c.objects), Language::kC, SystemFamily::kWindows);
    EXPECT_EQ(run.outcome.kind, ProgramOutcome::Kind::kNotRun);
    EXPECT_EQ(run.messages, Argv{c.message});
    EXPECT_EQ(programs_.argv_run, Argv{});
  }
}

}  // namespace
}  // namespace velm::link
