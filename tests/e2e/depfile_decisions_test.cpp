// Which modules their depfiles get compiled, and the reason each block
// shows, end to end: depfiles, headers and file times in a real directory,
// commands run out.

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/depfile_cases.h"
#include "common/labelled_cases.h"
#include "e2e/project_fixture_support.h"

namespace velm::e2e {
namespace {

using test_cases::AddedFile;
using test_cases::CompiledModule;
using test_cases::DepfileCase;
using test_cases::kMissing;

const std::string kLink = "LinkerName @VELM.RSP";

std::string CompileCommand(const std::string& module) {
  return "CompilerName /A " + module + ".BAS, " + module + ".OBJ ;";
}

// A whole date stands as it is; a clock time is on the project's day.
std::string LocalTime(const std::string& time) {
  return time.find('-') != std::string::npos ? time : At(time);
}

class DepfileDecisionTest : public ProjectTest,
                            public ::testing::WithParamInterface<DepfileCase> {};

TEST_P(DepfileDecisionTest, CompilesTheModuleForTheFirstCauseInTheFile) {
  const DepfileCase& c = GetParam();
  WriteStandardProject({.sources = {"MAIN", "UTIL"}});
  for (const auto& [name, time] : c.changes) {
    if (time == kMissing) {
      ASSERT_EQ(std::remove(InProject(name).c_str()), 0) << name;
    } else {
      SetTime(name, LocalTime(time));
    }
  }
  for (const AddedFile& added : c.added) {
    if (added.kind == AddedFile::Kind::kDirectory) {
      MakeDirectory(InProject(added.name));
    } else if (added.kind == AddedFile::Kind::kNotRegular) {
      // A FIFO: were velm to open it, the run would wait there for a writer.
      ASSERT_EQ(mkfifo(InProject(added.name).c_str(), 0644), 0) << added.name;
    } else {
      WriteFile(InProject(added.name), added.contents);
    }
    SetTime(added.name, LocalTime(added.time));
  }

  const RunResult result = Make({"main", "/W" + c.options});

  std::vector<std::string> commands;
  std::string expected;
  for (const CompiledModule& module : c.compiled) {
    commands.push_back(CompileCommand(module.module));
    expected += CompileBlock({.command = commands.back(), .reason = module.reason});
  }
  if (!c.compiled.empty()) {
    commands.push_back(kLink);
    expected += LinkBlock({.reason = "a module was compiled."});
  }
  expected += kCompletionReport;
  EXPECT_EQ(tools_.Commands(), commands);
  EXPECT_EQ(WithSecondsMasked(result.output), expected);
  EXPECT_EQ(Ending(result), "exit 0");
}

INSTANTIATE_TEST_SUITE_P(Cases, DepfileDecisionTest, ::testing::ValuesIn(test_cases::kDepfileCases),
                         test_support::CaseName());

}  // namespace
}  // namespace velm::e2e
