// The rebuild decisions: which modules are compiled and whether the program
// is linked, from the stamps of the sources, objects, executable and
// libraries, with the options that change them.

#include "depend/rebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "build/compile_stage.h"
#include "build/link_stage.h"
#include "script/parser.h"
#include "unit/script_run.h"

namespace velm {
namespace {

// Every file of the project; 0 leaves it missing. The defaults are a
// project that is up to date.
struct Stamps {
  FileStamp main_bas = At(9, 50);
  FileStamp util_bas = At(9, 50);
  FileStamp main_obj = At(9, 58);
  FileStamp util_obj = At(9, 58);
  FileStamp main_exe = At(10, 0);
  FileStamp tools_lib = At(9, 0);
};

// Option fields hold the position at which the option was found.
struct Options {
  int force_all = 0;
  int missing_as_old = 0;
  int link_only = 0;
  int compile_only = 0;
};

struct RebuildCase {
  const char* name;
  Stamps stamps;
  Options options;
  // The sources compiled, in order.
  std::vector<std::string> compiled;
  bool link_needed;
  bool linked;
};

// The time at which the compiler writes an object.
const FileStamp kBuildTime = At(11, 0);

// Plays the compiler: "BC SRC.BAS, SRC.OBJ ;" writes SRC.OBJ.
void CompilerWritesObjects(FakePlatform& fake) {
  fake.on_command = [&fake](const std::string& command) {
    if (command.rfind("BC ", 0) != 0) return;
    const std::size_t object = command.find(", ") + 2;
    fake.AddFile(command.substr(object, command.find(' ', object) - object), "", kBuildTime);
  };
}

std::vector<std::string> CompiledSources(const FakePlatform& fake) {
  std::vector<std::string> sources;
  for (const std::string& command : fake.Commands()) {
    if (command.rfind("BC ", 0) != 0) continue;
    sources.push_back(command.substr(3, command.find(',') - 3));
  }
  return sources;
}

bool Linked(const FakePlatform& fake) {
  const std::vector<std::string> commands = fake.Commands();
  return std::count(commands.begin(), commands.end(), "LINK @VELM.RSP") == 1;
}

void AddIfPresent(FakePlatform& fake, const std::string& name, FileStamp stamp) {
  if (stamp != 0) fake.AddFile(name, "", stamp);
}

class RebuildDecisionTest : public ::testing::TestWithParam<RebuildCase> {};

TEST_P(RebuildDecisionTest, CompilesAndLinksWhatIsOutOfDate) {
  const RebuildCase& c = GetParam();
  const Stamps& s = c.stamps;
  ScriptRun run;
  run.SetScript(MakeScript({.sources = {"MAIN", "UTIL"}, .libraries = {"TOOLS"}}));
  run.fake.files["MAIN.BAS"].stamp = s.main_bas;
  AddIfPresent(run.fake, "UTIL.BAS", s.util_bas);
  AddIfPresent(run.fake, "MAIN.OBJ", s.main_obj);
  AddIfPresent(run.fake, "UTIL.OBJ", s.util_obj);
  AddIfPresent(run.fake, "MAIN.EXE", s.main_exe);
  AddIfPresent(run.fake, "TOOLS.LIB", s.tools_lib);
  CompilerWritesObjects(run.fake);
  run.state.ForceAll = c.options.force_all;
  run.state.MissingAsOld = c.options.missing_as_old;
  run.state.LinkOnly = c.options.link_only;
  run.state.CompileOnly = c.options.compile_only;

  ASSERT_EQ(run.Run(ParseScript, CompileStage, LinkStage), std::nullopt)
      << run.fake.plain_output;

  EXPECT_EQ(CompiledSources(run.fake), c.compiled);
  EXPECT_EQ(run.state.LinkNeeded, c.link_needed);
  EXPECT_EQ(Linked(run.fake), c.linked);
  EXPECT_EQ(run.state.ReferenceStamp, s.main_exe != 0 ? s.main_exe : s.main_obj);
  // The objects the build itself writes are never reported missing.
  EXPECT_EQ(run.fake.plain_output.find("Error:"), std::string::npos) << run.fake.plain_output;

  // Each module's object is looked up once; the main module's once more for
  // the reference when the executable is missing.
  const std::vector<std::string>& lookups = run.fake.lookups;
  EXPECT_EQ(std::count(lookups.begin(), lookups.end(), "UTIL.OBJ"), 1);
  EXPECT_EQ(std::count(lookups.begin(), lookups.end(), "MAIN.OBJ"), s.main_exe != 0 ? 1 : 2);

  // The response file is written whenever the link stage runs, and never
  // outlives it.
  EXPECT_EQ(run.fake.files.count("VELM.RSP"), 0u);
  EXPECT_EQ(run.fake.deletions.size(), c.options.compile_only != 0 ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedCases, RebuildDecisionTest,
    ::testing::Values(
        RebuildCase{"NothingChanged", {}, {}, {}, false, false},
        RebuildCase{"OneSourceEdited", {.util_bas = At(10, 5)}, {}, {"UTIL.BAS"}, true, true},
        RebuildCase{"NoExecutable", {.main_exe = 0}, {}, {}, true, true},
        RebuildCase{"ObjectMissing", {.util_obj = 0}, {}, {"UTIL.BAS"}, true, true},
        RebuildCase{"EqualStampsInOneTwoSecondUnit",
                    {.util_bas = At(9, 58, 10), .util_obj = At(9, 58, 11),
                     .main_exe = At(9, 58, 10)},
                    {}, {}, false, false},
        RebuildCase{"ObjectNewerThanTheExecutable", {.util_obj = At(10, 10)}, {}, {}, true,
                    true},
        RebuildCase{"LibraryNewerThanTheExecutable", {.tools_lib = At(10, 20)}, {}, {}, true,
                    true},
        RebuildCase{"MissingFilesTakenAsOld", {.util_bas = 0, .util_obj = 0, .tools_lib = 0},
                    {.missing_as_old = 1}, {}, false, false},
        RebuildCase{"MissingFilesTakenAsOldWithoutExecutable",
                    {.util_bas = 0, .util_obj = 0, .main_exe = 0, .tools_lib = 0},
                    {.missing_as_old = 1}, {}, true, true},
        RebuildCase{"LinkOnlyStillChecksTheObjects",
                    {.util_bas = At(10, 30), .util_obj = At(10, 10)}, {.link_only = 1}, {}, true,
                    true},
        RebuildCase{"LinkOnlyWithAMissingObject", {.util_bas = At(10, 5), .util_obj = 0},
                    {.link_only = 1}, {}, false, false},
        RebuildCase{"ForceAll", {}, {.force_all = 1}, {"MAIN.BAS", "UTIL.BAS"}, true, true},
        RebuildCase{"CompileOnly", {.util_bas = At(10, 5)}, {.compile_only = 1}, {"UTIL.BAS"},
                    true, false}),
    [](const ::testing::TestParamInfo<RebuildCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, RebuildDecisionTest,
    ::testing::Values(
        RebuildCase{"LinkOnlyWithForceAll", {}, {.force_all = 1, .link_only = 1}, {}, false,
                    true},
        RebuildCase{"ObjectsOlderThanSourcesButExecutableNewest",
                    {.main_bas = At(9, 55), .util_bas = At(9, 55), .main_obj = At(9, 50),
                     .util_obj = At(9, 50)},
                    {}, {"MAIN.BAS", "UTIL.BAS"}, true, true},
        RebuildCase{"SourceDatedFrom2044IsOld",
                    {.util_bas = FakePlatform::MakeStamp(2044, 1, 1, 0, 0, 0)}, {}, {}, false,
                    false}),
    [](const ::testing::TestParamInfo<RebuildCase>& info) { return info.param.name; });

TEST(RebuildNoSourcesTest, ReferenceFromTheBareExtensionsAndALink) {
  ScriptRun run;
  run.SetScript(MakeScript({.sources = {}, .objects = {"FAST"}}));
  run.fake.AddFile("FAST.OBJ", "", At(9, 0));
  ASSERT_EQ(run.Run(ParseScript, CompileStage, LinkStage), std::nullopt)
      << run.fake.plain_output;
  EXPECT_EQ(run.state.ExeBase, "");
  EXPECT_EQ(run.state.ExeFile, ".EXE");
  EXPECT_EQ(run.state.ReferenceStamp, 0);
  EXPECT_TRUE(run.state.LinkNeeded);
  // No object of a source module is looked up.
  EXPECT_EQ(run.fake.lookups, (std::vector<std::string>{".EXE", ".OBJ", "FAST.OBJ"}));
  EXPECT_EQ(run.fake.Commands(), (std::vector<std::string>{"LINK @VELM.RSP"}));
}

}  // namespace
}  // namespace velm
