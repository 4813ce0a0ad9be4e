// The command line of the real binary: the script name and its lookup, /E,
// the usage screen sent to a pipe, --help, -h and --version.

#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "common/usage_text.h"
#include "e2e/project_fixture_support.h"

namespace velm::e2e {
namespace {

std::string UsageText() {
  return CrLfLines({test_texts::kUsageRows.begin(), test_texts::kUsageRows.end()}) + "\a";
}

// A script that names nothing to build: the run goes straight on to the
// completion report.
const std::string kEmptyScript = CrLfLines({"'begin make", "'", "'", "'begin BAS", "'end make"});

struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* script_name;  // nullptr: the directory stays empty
  std::string script;
  const char* script_time;
  std::string expected_output;  // seconds masked
  const char* expected_ending;
};

class CommandLineTest : public ProjectTest,
                        public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLineTest, PrintsExactlyAndEndsWithItsStatus) {
  const CommandLineCase& c = GetParam();
  if (c.script_name != nullptr) WriteProjectFile(c.script_name, c.script, c.script_time);

  const RunResult result = Make(c.arguments);

  EXPECT_EQ(WithSecondsMasked(result.output), c.expected_output);
  EXPECT_EQ(Ending(result), c.expected_ending);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"MissingScriptIsReportedUpperCased",
                        {"prog"},
                        nullptr,
                        "",
                        "",
                        "Error:  Cannot find PROG.BAS\r\n",
                        "exit 1"},
        CommandLineCase{
            "MissingScriptWithSlashEIsSilent", {"prog", "/E"}, nullptr, "", "", "", "exit 1"},
        CommandLineCase{"LowerCaseFileIsFound",
                        {"prog"},
                        "prog.bas",
                        kEmptyScript,
                        "2024-05-10 09:00:00",
                        kCompletionReport,
                        "exit 0"},
        // Lines may end in a line feed alone as well.
        CommandLineCase{"MixedCaseFileWithLineFeedsIsFound",
                        {"PROG"},
                        "Prog.Bas",
                        "'begin make\n'\n'\n'begin BAS\n'end make\n",
                        "2024-05-10 09:00:00",
                        kCompletionReport,
                        "exit 0"},
        // A name with ".ASM" in it switches the comment mark to ";".
        CommandLineCase{"AssemblerScriptUsesSemicolons",
                        {"prog.asm"},
                        "PROG.ASM",
                        CrLfLines({"; begin make", ";", ";", "; begin ASM", "; end make"}),
                        "2024-05-10 09:00:00",
                        kCompletionReport,
                        "exit 0"},
        // Stamps compare signed: a file dated 2044 has no positive stamp.
        CommandLineCase{"ScriptDated2044EndsSilently",
                        {"prog"},
                        "PROG.BAS",
                        kEmptyScript,
                        "2044-01-01 00:00:00",
                        "",
                        "exit 1"},
        CommandLineCase{
            "NoArgumentShowsTheUsageScreen", {}, nullptr, "", "", UsageText(), "exit 0"},
        CommandLineCase{
            "BlankArgumentShowsTheUsageScreen", {" "}, nullptr, "", "", UsageText(), "exit 0"},
        CommandLineCase{
            "VersionPrintsOneLine", {"--version"}, nullptr, "", "", "velm 1.24\n", "exit 0"}),
    test_support::CaseName());

// The help text is for a terminal of today: line feeds, 80 columns, every
// option and the variable named, the manual pages found also where they are
// not installed, and no screen drawn.
TEST_F(ProjectTest, HelpPrintsTheHelpText) {
  const RunResult help = Make({"--help"});
  EXPECT_EQ(Ending(help), "exit 0");
  EXPECT_EQ(help.output.rfind("velm: make a program", 0), 0u) << help.output;
  EXPECT_EQ(help.output.find('\r'), std::string::npos);
  EXPECT_EQ(help.output.find('\x1b'), std::string::npos);
  std::size_t line_start = 0;
  while (line_start < help.output.size()) {
    const std::size_t line_end = help.output.find('\n', line_start);
    ASSERT_NE(line_end, std::string::npos) << "the last line has no line feed";
    EXPECT_LE(line_end - line_start, 80u) << help.output.substr(line_start, line_end - line_start);
    line_start = line_end + 1;
  }
  for (const char* option :
       {"/F ", "/2 ", "/M ", "/E ", "/C ", "/L ", "/J[N] ", "/N ", "/W ", "/D ", "/K ", "/T "}) {
    EXPECT_NE(help.output.find(std::string("\n  ") + option), std::string::npos) << option;
  }
  for (const char* text : {"VELM_OPTIONS", "man velm", "man -l man/velm.1"}) {
    EXPECT_NE(help.output.find(text), std::string::npos) << text;
  }

  const RunResult short_form = Make({"-h"});
  EXPECT_EQ(Ending(short_form), "exit 0");
  EXPECT_EQ(short_form.output, help.output);
}

// Only the word alone asks for help; with more words it is a make.
TEST_F(ProjectTest, HelpWithMoreWordsIsAScriptName) {
  const RunResult result = Make({"--help", "/F"});
  EXPECT_EQ(result.output, "Error:  Cannot find --HELP.BAS\r\n");
  EXPECT_EQ(Ending(result), "exit 1");
}

}  // namespace
}  // namespace velm::e2e
