// Header dependencies from depfiles: when a module's depfile makes it
// compiled and with which reason, which files are never read, and that each
// name a depfile lists is looked up once per run.

#include "depend/depfile_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "build/compile_stage.h"
#include "build/link_stage.h"
#include "script/parser.h"
#include "unit/script_run.h"

namespace velm {
namespace {

TEST(DepfileNameTest, ReplacesTheExtensionOfTheLastComponent) {
  EXPECT_EQ(DepfileName("util/text.o"), "util/text.d");
  EXPECT_EQ(DepfileName("MAIN.OBJ"), "MAIN.d");
  EXPECT_EQ(DepfileName("v1.2/main"), "v1.2/main.d");
  EXPECT_EQ(DepfileName("main"), "main.d");
  EXPECT_EQ(DepfileName("a.b.o"), "a.b.d");
}

// MAIN and UTIL, up to date: sources 09:50, objects 09:58, MAIN.EXE 10:00.
struct HeaderProject {
  HeaderProject() {
    run.SetScript(MakeScript({.sources = {"MAIN", "UTIL"}}));
    run.fake.files["MAIN.BAS"].stamp = At(9, 50);
    run.fake.AddFile("UTIL.BAS", "", At(9, 50));
    run.fake.AddFile("MAIN.OBJ", "", At(9, 58));
    run.fake.AddFile("UTIL.OBJ", "", At(9, 58));
    run.fake.AddFile("MAIN.EXE", "", At(10, 0));
    run.state.ShowReasons = 1;
  }

  FakeFile& Add(const std::string& name, const std::string& contents, FileStamp stamp) {
    run.fake.AddFile(name, contents, stamp);
    return run.fake.files[name];
  }

  std::optional<int> Make() { return run.Run(ParseScript, CompileStage, LinkStage); }

  // The sources compiled, in order: the compiler is BC.
  std::vector<std::string> Compiled() const {
    std::vector<std::string> sources;
    for (const std::string& command : run.fake.Commands()) {
      if (command.rfind("BC ", 0) == 0) sources.push_back(command.substr(3, command.find(',') - 3));
    }
    return sources;
  }

  // Every "Reason:  " line, in order.
  std::vector<std::string> Reasons() const { return ReasonLines(run.fake.plain_output); }

  ScriptRun run;
};

struct DepfileCase {
  const char* name;
  std::function<void(HeaderProject&)> arrange;
  // The reason UTIL is compiled; none when it is not.
  std::optional<std::string> reason;
};

class DepfileDecisionTest : public ::testing::TestWithParam<DepfileCase> {};

TEST_P(DepfileDecisionTest, CompilesTheModuleForTheFirstCauseInTheFile) {
  const DepfileCase& c = GetParam();
  HeaderProject project;
  c.arrange(project);

  ASSERT_EQ(project.Make(), std::nullopt) << project.run.fake.plain_output;

  if (c.reason) {
    EXPECT_EQ(project.Compiled(), std::vector<std::string>{"UTIL.BAS"});
    EXPECT_EQ(project.Reasons(),
              (std::vector<std::string>{*c.reason, "a module was compiled."}));
  } else {
    EXPECT_EQ(project.Compiled(), std::vector<std::string>{});
    EXPECT_EQ(project.Reasons(), std::vector<std::string>{});
  }
  // A missing prerequisite is no missing file of the script.
  EXPECT_EQ(project.run.fake.plain_output.find("Error:"), std::string::npos);
  EXPECT_EQ(project.run.fake.plain_output.find('\a'), std::string::npos);
}

void Depfile(HeaderProject& project, const std::string& contents) {
  project.Add("UTIL.d", contents, At(9, 58));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DepfileDecisionTest,
    ::testing::Values(
        DepfileCase{"NoDepfile", [](HeaderProject&) {}, std::nullopt},
        DepfileCase{"HeadersOlderThanTheObject",
                    [](HeaderProject& p) {
                      Depfile(p, "UTIL.OBJ: UTIL.BAS COMMON.H\n");
                      p.Add("COMMON.H", "", At(9, 0));
                    },
                    std::nullopt},
        DepfileCase{"HeaderNewerThanTheObject",
                    [](HeaderProject& p) {
                      Depfile(p, "UTIL.OBJ: UTIL.BAS COMMON.H\n");
                      p.Add("COMMON.H", "", At(10, 30));
                    },
                    "COMMON.H is newer than UTIL.OBJ."},
        DepfileCase{"HeaderOfEqualStampSavedLater",
                    [](HeaderProject& p) {
                      Depfile(p, "UTIL.OBJ: UTIL.BAS COMMON.H\n");
                      p.run.fake.files["UTIL.OBJ"].fine_time = 1000;
                      p.Add("COMMON.H", "", At(9, 58, 1)).fine_time = 1001;
                    },
                    "COMMON.H is newer than UTIL.OBJ."},
        DepfileCase{"HeaderOfEqualStampSavedEarlier",
                    [](HeaderProject& p) {
                      Depfile(p, "UTIL.OBJ: UTIL.BAS COMMON.H\n");
                      p.run.fake.files["UTIL.OBJ"].fine_time = 1001;
                      p.Add("COMMON.H", "", At(9, 58, 1)).fine_time = 1000;
                    },
                    std::nullopt},
        DepfileCase{"HeaderDeleted",
                    [](HeaderProject& p) { Depfile(p, "UTIL.OBJ: UTIL.BAS GONE.H\n"); },
                    "GONE.H does not exist."},
        DepfileCase{"HeaderDeletedWithSlashE",
                    [](HeaderProject& p) {
                      Depfile(p, "UTIL.OBJ: UTIL.BAS GONE.H\n");
                      p.run.state.MissingAsOld = 1;
                    },
                    "GONE.H does not exist."},
        // The module's own source is judged by its entry: under /E a
        // missing one counts as old, named in its depfile or not.
        DepfileCase{"OwnSourceMissingWithE",
                    [](HeaderProject& p) {
                      Depfile(p, "UTIL.OBJ: UTIL.BAS\n");
                      p.run.fake.files.erase("UTIL.BAS");
                      p.run.state.MissingAsOld = 1;
                    },
                    std::nullopt},
        DepfileCase{"MissingBeforeNewer",
                    [](HeaderProject& p) {
                      Depfile(p, "UTIL.OBJ: GONE.H NEW.H\n");
                      p.Add("NEW.H", "", At(10, 30));
                    },
                    "GONE.H does not exist."},
        DepfileCase{"NewerBeforeMissing",
                    [](HeaderProject& p) {
                      Depfile(p, "UTIL.OBJ: NEW.H GONE.H\n");
                      p.Add("NEW.H", "", At(10, 30));
                    },
                    "NEW.H is newer than UTIL.OBJ."},
        DepfileCase{"PrerequisiteOfAFurtherRuleForTheObject",
                    [](HeaderProject& p) {
                      Depfile(p, "UTIL.OBJ: UTIL.BAS\nOTHER.OBJ: GONE.H\nUTIL.OBJ: NEW.H\n");
                      p.Add("NEW.H", "", At(10, 30));
                    },
                    "NEW.H is newer than UTIL.OBJ."},
        DepfileCase{"NameDecoded",
                    [](HeaderProject& p) {
                      Depfile(p, "UTIL.OBJ: my\\ header$$.h\n");
                      p.Add("my header$.h", "", At(10, 30));
                    },
                    "my header$.h is newer than UTIL.OBJ."},
        DepfileCase{"Truncated",
                    [](HeaderProject& p) {
                      Depfile(p, "UTIL.OBJ: UTIL.BAS \\");
                    },
                    "UTIL.d cannot be read."},
        DepfileCase{"TruncatedAfterANewerHeader",
                    [](HeaderProject& p) {
                      Depfile(p, "UTIL.OBJ: NEW.H \\");
                      p.Add("NEW.H", "", At(10, 30));
                    },
                    "NEW.H is newer than UTIL.OBJ."},
        DepfileCase{"Unreadable",
                    [](HeaderProject& p) {
                      p.Add("UTIL.d", "UTIL.OBJ: NEW.H\n", At(9, 58)).unreadable = true;
                      p.Add("NEW.H", "", At(10, 30));
                    },
                    "UTIL.d cannot be read."},
        DepfileCase{"ReadErrorMidway",
                    [](HeaderProject& p) {
                      p.Add("UTIL.d", "UTIL.OBJ: UTIL.BAS\n", At(9, 58)).read_error_at = 4;
                    },
                    "UTIL.d cannot be read."},
        DepfileCase{"TargetInOtherLetterCase",
                    [](HeaderProject& p) {
                      Depfile(p, "util.obj: GONE.H\n");
                    },
                    "GONE.H does not exist."},
        DepfileCase{"DLanguageSourceOfThatName",
                    [](HeaderProject& p) { Depfile(p, "module UTIL;\nimport GONE;\n"); },
                    std::nullopt},
        DepfileCase{"RuleForAnotherObject",
                    [](HeaderProject& p) { Depfile(p, "MAIN.OBJ: GONE.H\n"); }, std::nullopt},
        DepfileCase{"Directory",
                    [](HeaderProject& p) { p.run.fake.AddDirectory("UTIL.d", At(9, 58)); },
                    std::nullopt},
        DepfileCase{"DeviceOrFifo",
                    [](HeaderProject& p) {
                      p.Add("UTIL.d", "UTIL.OBJ: GONE.H\n", At(9, 58)).attribute = kAttrSystem;
                    },
                    std::nullopt}),
    [](const ::testing::TestParamInfo<DepfileCase>& info) { return info.param.name; });

struct UnreadDepfileCase {
  const char* name;
  std::function<void(HeaderProject&)> arrange;
};

class UnreadDepfileTest : public ::testing::TestWithParam<UnreadDepfileCase> {};

// The depfile matters only to a module the source-against-object test finds
// up to date.
TEST_P(UnreadDepfileTest, IsNeverOpened) {
  HeaderProject project;
  project.Add("UTIL.d", "UTIL.OBJ: GONE.H\n", At(9, 58));
  GetParam().arrange(project);
  ASSERT_EQ(project.Make(), std::nullopt) << project.run.fake.plain_output;
  const std::vector<std::string>& lookups = project.run.fake.lookups;
  EXPECT_EQ(std::count(lookups.begin(), lookups.end(), "UTIL.d"), 0);
  EXPECT_EQ(std::count(lookups.begin(), lookups.end(), "GONE.H"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadDepfileTest,
    ::testing::Values(
        UnreadDepfileCase{"SourceNewer",
                          [](HeaderProject& p) { p.run.fake.files["UTIL.BAS"].stamp = At(10, 5); }},
        UnreadDepfileCase{"ObjectMissing",
                          [](HeaderProject& p) { p.run.fake.files.erase("UTIL.OBJ"); }},
        UnreadDepfileCase{"ObjectAndSourceMissingWithSlashE",
                          [](HeaderProject& p) {
                            p.run.fake.files.erase("UTIL.OBJ");
                            p.run.fake.files.erase("UTIL.BAS");
                            p.run.state.MissingAsOld = 1;
                          }},
        UnreadDepfileCase{"SlashF", [](HeaderProject& p) { p.run.state.ForceAll = 1; }},
        UnreadDepfileCase{"SlashL", [](HeaderProject& p) { p.run.state.LinkOnly = 1; }}),
    [](const ::testing::TestParamInfo<UnreadDepfileCase>& info) { return info.param.name; });

TEST(PrerequisiteLookupTest, EachNameIsLookedUpOncePerRun) {
  HeaderProject project;
  project.run.SetScript(MakeScript({.sources = {"MAIN", "UTIL", "MORE"}}));
  project.Add("MORE.BAS", "", At(9, 50));
  project.Add("MORE.OBJ", "", At(9, 58));
  project.Add("COMMON.H", "", At(9, 0));
  project.Add("NEW.H", "", At(10, 30));
  project.Add("MAIN.d", "MAIN.OBJ: MAIN.BAS COMMON.H\n", At(9, 58));
  project.Add("UTIL.d", "UTIL.OBJ: UTIL.BAS COMMON.H NEW.H\n", At(9, 58));
  project.Add("MORE.d", "MORE.OBJ: MORE.BAS COMMON.H\n", At(9, 58));
  // Compiles write objects and depfiles, not the headers they read: what
  // a compiler does to a header after it was looked up counts for nothing.
  project.run.fake.on_command = [&project](const std::string& command) {
    if (command.rfind("BC ", 0) == 0) project.run.fake.files["COMMON.H"].stamp = At(11, 0);
  };

  ASSERT_EQ(project.Make(), std::nullopt) << project.run.fake.plain_output;

  EXPECT_EQ(project.Compiled(), std::vector<std::string>{"UTIL.BAS"});
  const std::vector<std::string>& lookups = project.run.fake.lookups;
  EXPECT_EQ(std::count(lookups.begin(), lookups.end(), "COMMON.H"), 1);
  EXPECT_EQ(std::count(lookups.begin(), lookups.end(), "NEW.H"), 1);
  // A source is looked up as the script's entry, not again for its depfile.
  EXPECT_EQ(std::count(lookups.begin(), lookups.end(), "MORE.BAS"), 1);
}

}  // namespace
}  // namespace velm
