// The rebuild decisions: which modules are compiled and whether the program
// is linked, from the stamps of the sources, objects, executable and
// libraries, with the options that change them.

#include "depend/rebuild_decisions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/labelled_cases.h"
#include "common/rebuild_cases.h"
#include "unit/case_times.h"
#include "unit/project_harness.h"

namespace velm {
namespace {

using test_cases::kMissing;
using test_cases::RebuildCase;

// The time at which the compiler writes an object.
const FileStamp kBuildTime = At(11, 0);

// Plays the compiler: "BC SRC.BAS, SRC.OBJ ;" writes SRC.OBJ.
void CompilerWritesObjects(FakeRun& run) {
  run.commands.on_command = [&run](const std::string& command) {
    if (command.rfind("BC ", 0) != 0) return;
    const std::size_t object = command.find(", ") + 2;
    run.files.AddFile(command.substr(object, command.find(' ', object) - object), "", kBuildTime);
  };
}

std::vector<std::string> CompiledSources(const FakeRun& run) {
  std::vector<std::string> sources;
  for (const std::string& command : run.commands.Commands()) {
    if (command.rfind("BC ", 0) != 0) continue;
    sources.push_back(command.substr(3, command.find(',') - 3));
  }
  return sources;
}

bool Linked(const FakeRun& run) {
  const std::vector<std::string> commands = run.commands.Commands();
  return std::count(commands.begin(), commands.end(), "LINK @VELM.RSP") == 1;
}

FileStamp StampOf(const FakeRun& run, const std::string& name) {
  const auto file = run.files.files.find(name);
  return file == run.files.files.end() ? 0 : file->second.stamp;
}

// Whether a cause the run met asks for the link; /F links without one.
bool LinkDue(const LinkPlan& link) { return link.needed && link.reason != "/F links the program."; }

// The stages as a run takes them: with /L the module loop is left out and
// the link stage looks the objects up itself.
MaybeStop CompileAndLink(FakeMake& make, const Script& script) {
  const bool compiles = !make.options.link_only;
  if (compiles) {
    if (MaybeStop stop = make.Compile(script)) return stop;
  }
  return make.Link(script, compiles);
}

class RebuildDecisionTest : public ::testing::TestWithParam<RebuildCase> {};

TEST_P(RebuildDecisionTest, CompilesAndLinksWhatIsOutOfDate) {
  const RebuildCase& c = GetParam();
  FakeProject project({.sources = {"MAIN", "UTIL"}, .libraries = {"TOOLS"}, .disk_times = true});
  FakeMake& make = project.make;
  std::map<std::string, FakeFile>& files = make.run.files.files;
  for (const auto& [name, time] : c.changes) {
    if (time == kMissing) {
      files.erase(name);
    } else {
      SetTime(files[name], time);
    }
  }
  const FileStamp executable = StampOf(make.run, "MAIN.EXE");
  const FileStamp main_object = StampOf(make.run, "MAIN.OBJ");
  CompilerWritesObjects(make.run);
  make.options = *ReadOptions("MAIN " + c.options, std::nullopt, [] { return 1; });

  OrStop<Script> script = make.Read();
  ASSERT_FALSE(script.stopped()) << make.Output();
  ASSERT_EQ(CompileAndLink(make, *script), std::nullopt) << make.Output();

  std::vector<std::string> compiled;
  for (const std::string& module : c.compiled) compiled.push_back(module + ".BAS");
  EXPECT_EQ(CompiledSources(make.run), compiled);
  const LinkPlan link = make.LinkDecision(*script);
  EXPECT_EQ(LinkDue(link), c.link_needed) << link.reason;
  EXPECT_EQ(Linked(make.run), c.linked);
  EXPECT_EQ(script->reference_time.stamp, executable != 0 ? executable : main_object);
  // The objects the build itself writes are never reported missing.
  EXPECT_EQ(make.Output().find("Error:"), std::string::npos) << make.Output();

  // The objects looked up, in order: the main module's first for the
  // reference when the executable is missing, then each as its module is
  // decided, and a compiled one again once its compile has ended, so that
  // its record holds what the compile wrote.
  std::vector<std::string> objects;
  if (executable == 0) objects.push_back("MAIN.OBJ");
  for (const std::string module : {"MAIN", "UTIL"}) {
    const std::string object = module + ".OBJ";
    objects.push_back(object);
    if (std::find(c.compiled.begin(), c.compiled.end(), module) == c.compiled.end()) continue;
    objects.push_back(object);
    std::size_t cursor = 0;
    const CompileRecord* record = make.log.FindCompile(object, cursor);
    ASSERT_NE(record, nullptr) << object;
    EXPECT_EQ(record->object_state.stamp, kBuildTime) << object;
  }
  EXPECT_EQ(project.LookupsEndingIn(".OBJ"), objects);

  // The response file is written whenever the link stage runs, and never
  // outlives it.
  EXPECT_EQ(files.count("VELM.RSP"), 0u);
  EXPECT_EQ(make.run.files.deletions, make.options.compile_only
                                          ? std::vector<std::string>{}
                                          : std::vector<std::string>{"VELM.RSP"});
}

INSTANTIATE_TEST_SUITE_P(Cases, RebuildDecisionTest, ::testing::ValuesIn(test_cases::kRebuildCases),
                         test_support::CaseName());

TEST(RebuildNoSourcesTest, ReferenceFromTheBareExtensionsAndALink) {
  FakeProject project({.sources = {}, .objects = {"FAST"}});
  FakeMake& make = project.make;

  OrStop<Script> script = make.Read();
  ASSERT_FALSE(script.stopped()) << make.Output();
  ASSERT_EQ(CompileAndLink(make, *script), std::nullopt) << make.Output();

  EXPECT_EQ(script->exe_base, "");
  EXPECT_EQ(script->exe_file, ".EXE");
  EXPECT_EQ(script->reference_time.stamp, 0);
  EXPECT_TRUE(LinkDue(make.LinkDecision(*script)));
  // No object of a source module is looked up.
  EXPECT_EQ(make.run.files.lookups, (std::vector<std::string>{".EXE", ".OBJ", "FAST.OBJ"}));
  EXPECT_EQ(make.run.commands.Commands(), (std::vector<std::string>{"LINK @VELM.RSP"}));
}

}  // namespace
}  // namespace velm
