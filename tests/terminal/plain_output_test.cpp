// The same binary with standard output to a pipe: no screen, so no escape
// sequence at all, and the messages as plain text byte for byte.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "common/usage_text.h"
#include "make_scripts.h"
#include "piped_run.h"
#include "scratch_dir.h"

namespace velm::terminal_tests {

using test_texts::kUsageRows;
namespace {

std::string PlainUsageScreen() {
  std::string text;
  for (const std::string& row : kUsageRows) text += row + "\r\n";
  return text + "\a";
}

// The seconds a run took vary with the machine; the rest must not.
std::string WithSecondsMasked(const std::string& output) {
  static const std::regex kSeconds("(Make completed:  )[0-9]+( seconds\\.)");
  return std::regex_replace(output, kSeconds, "$1#$2");
}

struct PlainCase {
  const char* name;
  std::vector<std::string> arguments;
  std::optional<std::string> script;  // PROG.BAS
  std::string expected;
  int exit_status;
};

// Cases print as their label when a test fails.
using test_support::PrintTo;

class PipedOutputTest : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PipedOutputTest, WritesOnlyThePlainText) {
  const PlainCase& param = GetParam();
  ScratchDir dir;
  if (param.script) dir.Write("PROG.BAS", *param.script);

  RunResult run = RunWithPipedOutput({param.arguments, dir.path(), {}, ""});
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
  EXPECT_EQ(WithSecondsMasked(run.output), param.expected);
  EXPECT_EQ(run.exit_status, param.exit_status);
}

INSTANTIATE_TEST_SUITE_P(Runs, PipedOutputTest,
                         ::testing::Values(
                             // The banner screen writes nothing; the report's status text is a
                             // blank and the message.
                             PlainCase{"CompletionReport",
                                       {"PROG"},
                                       std::string(kNothingToDoScript),
                                       "\r\n Make completed:  # seconds.\r\n\r\n",
                                       0},
                             PlainCase{"UsageScreen", {}, std::nullopt, PlainUsageScreen(), 0},
                             PlainCase{"FatalStop",
                                       {"PROG"},
                                       std::string("10 PRINT\n"),
                                       " Make script not found in PROG.BAS.  Make terminated.\r\n",
                                       1}),
                         test_support::CaseName());

}  // namespace
}  // namespace velm::terminal_tests
