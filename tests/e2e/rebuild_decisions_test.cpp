// Which modules are compiled and whether the program is linked, end to end:
// file times in, commands run out.

#include <cstdio>
#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "common/rebuild_cases.h"
#include "e2e/project_fixture_support.h"

namespace velm::e2e {
namespace {

using test_cases::kMissing;
using test_cases::RebuildCase;

const ProjectScript kScript = {.sources = {"MAIN.BAS /Q", "UTIL"}, .libraries = {"TOOLS.LIB"}};
const std::string kLink = "LinkerName @VELM.RSP";

std::string CompileCommand(const std::string& module) {
  return module == "MAIN" ? "CompilerName /A MAIN.BAS, MAIN.OBJ /Q;"
                          : "CompilerName /A " + module + ".BAS, " + module + ".OBJ ;";
}

class RebuildDecisionTest : public ProjectTest,
                            public ::testing::WithParamInterface<RebuildCase> {};

// Each decision is checked twice: by the commands the tools recorded and by the blocks velm
// printed. Both expectations grow together from the case, so they cannot disagree about order.
TEST_P(RebuildDecisionTest, CompilesAndLinksWhatIsOutOfDate) {
  const RebuildCase& c = GetParam();
  WriteStandardProject(kScript);
  for (const auto& [name, time] : c.changes) {
    if (time == kMissing) {
      ASSERT_EQ(std::remove(InProject(name).c_str()), 0) << name;
    } else {
      // A whole date stands as it is; a clock time is on the project's day.
      SetTime(name, time.find('-') != std::string::npos ? time : At(time));
    }
  }
  std::vector<std::string> arguments = {"main"};
  // A case without options passes no second argument at all, rather than an empty one.
  if (!c.options.empty()) arguments.push_back(c.options);

  const RunResult result = Make(arguments);

  std::vector<std::string> commands;
  std::string expected;
  for (const std::string& module : c.compiled) {
    commands.push_back(CompileCommand(module));
    expected += CompileBlock({.command = commands.back()});
  }
  // The link comes after every compile, as it needs their objects.
  if (c.linked) {
    commands.push_back(kLink);
    expected += LinkBlock();
  }
  // Expected even when nothing is compiled or linked; the report is then the whole output.
  expected += kCompletionReport;
  EXPECT_EQ(tools_.Commands(), commands);
  // The blocks are built without reasons, so the shared cases must not ask for them with /W.
  EXPECT_EQ(WithSecondsMasked(result.output), expected);
  EXPECT_EQ(Ending(result), "exit 0");
}

INSTANTIATE_TEST_SUITE_P(Cases, RebuildDecisionTest, ::testing::ValuesIn(test_cases::kRebuildCases),
                         test_support::CaseName());

}  // namespace
}  // namespace velm::e2e
