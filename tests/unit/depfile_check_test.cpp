// Header dependencies from depfiles: when a module's depfile makes it
// compiled and with which reason, which files are never read, and that each
// name a depfile lists is looked up once per run.

#include "depend/depfile_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/blocks.h"
#include "common/depfile_cases.h"
#include "common/labelled_cases.h"
#include "unit/case_times.h"
#include "unit/fake_make.h"

namespace velm {
namespace {

using test_cases::AddedFile;
using test_cases::CompiledModule;
using test_cases::DepfileCase;
using test_cases::kMissing;

TEST(DepfileNameTest, ReplacesTheExtensionOfTheLastComponent) {
  EXPECT_EQ(DepfileName("util/text.o"), "util/text.d");
  EXPECT_EQ(DepfileName("MAIN.OBJ"), "MAIN.d");
  EXPECT_EQ(DepfileName("v1.2/main"), "v1.2/main.d");
  EXPECT_EQ(DepfileName("main"), "main.d");
  EXPECT_EQ(DepfileName("a.b.o"), "a.b.d");
}

// Whole runs of the project of the depfile cases: MAIN and UTIL, up to
// date, each file's time as the real platform gives it.
struct HeaderProject {
  explicit HeaderProject(const std::vector<std::string>& modules = {"MAIN", "UTIL"}) {
    run.console.plain_mode = true;
    run.files.AddFile("MAIN.BAS", CrLfLines(MakeScript({.sources = modules})), 0);
    for (const std::string& module : modules) {
      SetTime(run.files.files[module + ".BAS"], "09:50");
      SetTime(run.files.files[module + ".OBJ"], "09:58");
    }
    SetTime(run.files.files["MAIN.EXE"], "10:00");
    run.commands.on_command = [this](const std::string&) {
      if (!before_first_command) before_first_command = run.files.lookups;
    };
  }

  void Change(const std::vector<std::pair<std::string, std::string>>& changes) {
    for (const auto& [name, time] : changes) {
      if (time == kMissing) {
        run.files.files.erase(name);
      } else {
        SetTime(run.files.files[name], time);
      }
    }
  }

  FakeFile& Add(const AddedFile& added) {
    FakeFile& file = run.files.files[added.name];
    file.contents = added.contents;
    file.is_directory = added.kind == AddedFile::Kind::kDirectory;
    file.not_regular = added.kind == AddedFile::Kind::kNotRegular;
    SetTime(file, added.time);
    return file;
  }

  void Arrange(const DepfileCase& c) {
    Change(c.changes);
    for (const AddedFile& added : c.added) Add(added);
  }

  // The run with /W and the options; its exit status.
  int Make(const std::string& options) {
    run.command_tail = "MAIN /W" + options;
    return run.Make();
  }

  const std::string& Output() const { return run.console.plain_output; }

  // The sources compiled, in order: the compiler is BC.
  std::vector<std::string> Compiled() const {
    std::vector<std::string> sources;
    for (const std::string& command : run.commands.Commands()) {
      if (command.rfind("BC ", 0) == 0) sources.push_back(command.substr(3, command.find(',') - 3));
    }
    return sources;
  }

  long Lookups(const std::string& name) const {
    const std::vector<std::string>& lookups = run.files.lookups;
    return std::count(lookups.begin(), lookups.end(), name);
  }

  // The lookups of the decisions, before the first command ran: a compile
  // that succeeds has its depfile read when it ends.
  long DecisionLookups(const std::string& name) const {
    const std::vector<std::string>& lookups = before_first_command.value_or(run.files.lookups);
    return std::count(lookups.begin(), lookups.end(), name);
  }

  FakeRun run;
  std::optional<std::vector<std::string>> before_first_command;
};

// The modules compiled, each block with its reason, and the link for them;
// a missing prerequisite is no missing file of the script.
void ExpectCompiled(const HeaderProject& project, const std::vector<CompiledModule>& compiled) {
  std::vector<std::string> sources;
  std::vector<std::string> reasons;
  for (const CompiledModule& module : compiled) {
    sources.push_back(module.module + ".BAS");
    reasons.push_back(module.reason);
  }
  if (!compiled.empty()) reasons.push_back("a module was compiled.");
  EXPECT_EQ(project.Compiled(), sources);
  EXPECT_EQ(ReasonLines(project.Output()), reasons) << project.Output();
  EXPECT_EQ(project.Output().find("Error:"), std::string::npos);
  EXPECT_EQ(project.Output().find('\a'), std::string::npos);
}

class DepfileDecisionTest : public ::testing::TestWithParam<DepfileCase> {};

TEST_P(DepfileDecisionTest, CompilesTheModuleForTheFirstCauseInTheFile) {
  const DepfileCase& c = GetParam();
  HeaderProject project;
  project.Arrange(c);

  ASSERT_EQ(project.Make(c.options), 0) << project.Output();

  ExpectCompiled(project, c.compiled);
}

INSTANTIATE_TEST_SUITE_P(Cases, DepfileDecisionTest, ::testing::ValuesIn(test_cases::kDepfileCases),
                         test_support::CaseName());

// A depfile of ours that cannot be opened, or fails midway, cannot be
// trusted: its module is compiled. The fake gives these faults on demand; a
// real disk does not, to tests that run with every permission.
TEST(DepfileReadFailureTest, CompilesTheModule) {
  const std::vector<std::pair<const char*, std::function<void(HeaderProject&)>>> failures = {
      {"Unreadable",
       [](HeaderProject& p) {
         p.Add({"UTIL.d", "UTIL.OBJ: NEW.H\n", "09:58"}).unreadable = true;
         p.Add({"NEW.H", "", "10:30"});
       }},
      {"ReadErrorMidway",
       [](HeaderProject& p) {
         p.Add({"UTIL.d", "UTIL.OBJ: UTIL.BAS\n", "09:58"}).read_error_at = 4;
       }},
  };
  for (const auto& [name, arrange] : failures) {
    SCOPED_TRACE(name);
    HeaderProject project;
    arrange(project);

    ASSERT_EQ(project.Make(""), 0) << project.Output();

    ExpectCompiled(project, {{"UTIL", "UTIL.d cannot be read."}});
  }
}

// A depfile or a prerequisite the system cannot look up leaves the module
// undecided: the run stops before anything is compiled.
TEST(DepfileReadFailureTest, LookupTheSystemCannotAnswerStopsTheRun) {
  for (const char* failing : {"UTIL.d", "COMMON.H"}) {
    SCOPED_TRACE(failing);
    HeaderProject project;
    project.Add({"UTIL.d", "UTIL.OBJ: UTIL.BAS COMMON.H\n", "09:58"});
    project.Add({"COMMON.H", "", "10:30"});
    project.run.files.failing_lookups[failing] = "Input/output error";

    EXPECT_EQ(project.Make(""), 1);

    EXPECT_EQ(project.Output(),
              test_blocks::FatalStopLine("Cannot look up " + std::string(failing) +
                                         ": Input/output error"));
    EXPECT_TRUE(project.run.commands.runs.empty());
  }
}

struct UnreadDepfileCase {
  const char* name;
  std::string options;
  std::vector<std::pair<std::string, std::string>> changes;
};

class UnreadDepfileTest : public ::testing::TestWithParam<UnreadDepfileCase> {};

// The depfile matters only to a module the source-against-object test finds
// up to date.
TEST_P(UnreadDepfileTest, IsNeverOpened) {
  const UnreadDepfileCase& c = GetParam();
  HeaderProject project;
  project.Add({"UTIL.d", "UTIL.OBJ: GONE.H\n", "09:58"});
  project.Change(c.changes);
  ASSERT_EQ(project.Make(c.options), 0) << project.Output();
  EXPECT_EQ(project.DecisionLookups("UTIL.d"), 0);
  EXPECT_EQ(project.Lookups("GONE.H"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadDepfileTest,
    ::testing::Values(UnreadDepfileCase{"SourceNewer", "", {{"UTIL.BAS", "10:05"}}},
                      UnreadDepfileCase{"ObjectMissing", "", {{"UTIL.OBJ", kMissing}}},
                      UnreadDepfileCase{"ObjectAndSourceMissingWithSlashE",
                                        "/E",
                                        {{"UTIL.OBJ", kMissing}, {"UTIL.BAS", kMissing}}},
                      UnreadDepfileCase{"SlashF", "/F", {}}, UnreadDepfileCase{"SlashL", "/L", {}}),
    test_support::CaseName());

// What a depfile said is kept in the log with its times: a later run that
// finds the same times judges the same names without reading the file. A
// depfile is looked up, and then read only when its times have changed.
class DepfileRecordTest : public ::testing::Test {
 protected:
  DepfileRecordTest() {
    project_.Add({"COMMON.H", "", "09:00"});
    project_.Add({"UTIL.d", "UTIL.OBJ: UTIL.BAS COMMON.H\n", "09:58"});
  }

  // A fresh run on the same files; whether it read UTIL.d.
  bool MakeReads(const std::string& options = "") {
    project_.run.console.plain_output.clear();
    project_.run.commands.runs.clear();
    project_.run.files.lookups.clear();
    project_.before_first_command.reset();
    EXPECT_EQ(project_.Make(options), 0) << project_.Output();
    return project_.DecisionLookups("UTIL.d") == 2;
  }

  HeaderProject project_;
};

TEST_F(DepfileRecordTest, ALaterRunJudgesWhatTheLogKeptWithoutReadingTheDepfile) {
  EXPECT_TRUE(MakeReads());
  EXPECT_FALSE(MakeReads());
  ExpectCompiled(project_, {});

  // The names come from the log and are judged afresh.
  SetTime(project_.run.files.files["COMMON.H"], "10:30");
  EXPECT_FALSE(MakeReads());
  ExpectCompiled(project_, {{"UTIL", "COMMON.H is newer than UTIL.OBJ."}});
}

TEST_F(DepfileRecordTest, ADepfileWhoseTimesChangedIsReadAgain) {
  ASSERT_TRUE(MakeReads());
  const std::vector<std::pair<const char*, std::function<void(FakeFile&)>>> changes = {
      {"Stamp", [](FakeFile& d) { SetTime(d, "09:59"); }},
      // Within the same two seconds of the stamp.
      {"FinerTimeOnly", [](FakeFile& d) { d.fine_time += 1; }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    FakeFile& depfile = project_.run.files.files["UTIL.d"];
    depfile.contents = "UTIL.OBJ: UTIL.BAS NEW.H\n";
    change(depfile);
    project_.Add({"NEW.H", "", "10:30"});

    EXPECT_TRUE(MakeReads());
    ExpectCompiled(project_, {{"UTIL", "NEW.H is newer than UTIL.OBJ."}});
    project_.run.files.files.erase("NEW.H");
    FakeFile& again = project_.run.files.files["UTIL.d"];
    again.contents = "UTIL.OBJ: UTIL.BAS COMMON.H\n";
    SetTime(again, "09:58");
    EXPECT_TRUE(MakeReads());
  }
}

// A compile rewrites its depfile, perhaps within the old one's times on a
// disk that keeps coarse ones: it is read as the compile ends, and the run
// after the build reads no depfile.
TEST_F(DepfileRecordTest, ACompiledModulesDepfileIsReadWhenItsCompileEnds) {
  ASSERT_TRUE(MakeReads());
  project_.run.commands.on_command = [this](const std::string& command) {
    if (!project_.before_first_command) project_.before_first_command = project_.run.files.lookups;
    // The compiler writes the depfile anew, within the old one's times.
    if (command.rfind("BC UTIL.BAS", 0) == 0) {
      project_.run.files.files["UTIL.d"].contents = "UTIL.OBJ: UTIL.BAS NEW.H\n";
    }
  };
  MakeReads("/F");
  EXPECT_EQ(project_.Compiled(), (std::vector<std::string>{"MAIN.BAS", "UTIL.BAS"}));
  EXPECT_EQ(project_.Lookups("UTIL.d"), 2);

  EXPECT_FALSE(MakeReads());
  EXPECT_EQ(project_.DecisionLookups("UTIL.d"), 1);
  // What it says now is what the compile wrote.
  ExpectCompiled(project_, {{"UTIL", "NEW.H does not exist."}});
}

// A module whose compile wrote no depfile has none looked for, until its
// object changes; one that had no record is looked for once.
TEST(DepfileProbeTest, NoneIsLookedForWhereTheCompileWroteNone) {
  HeaderProject project;
  ASSERT_EQ(project.Make(""), 0) << project.Output();
  EXPECT_EQ(project.Lookups("MAIN.d"), 1);
  EXPECT_EQ(project.Lookups("UTIL.d"), 1);

  project.run.files.lookups.clear();
  ASSERT_EQ(project.Make(""), 0) << project.Output();
  EXPECT_EQ(project.Lookups("MAIN.d"), 0);
  EXPECT_EQ(project.Lookups("UTIL.d"), 0);

  // Built again outside velm, with a depfile now: judged afresh.
  project.run.files.lookups.clear();
  project.Add({"UTIL.d", "UTIL.OBJ: UTIL.BAS GONE.H\n", "09:59"});
  SetTime(project.run.files.files["UTIL.OBJ"], "09:59");
  ASSERT_EQ(project.Make(""), 0) << project.Output();
  EXPECT_EQ(project.Lookups("MAIN.d"), 0);
  ExpectCompiled(project, {{"UTIL", "GONE.H does not exist."}});
}

// The names of a huge depfile are not held in memory from run to run.
TEST_F(DepfileRecordTest, AHugeDepfileIsReadOnEveryRun) {
  const std::string huge_header(1 << 20, 'H');
  project_.Add({huge_header, "", "09:00"});
  project_.run.files.files["UTIL.d"].contents = "UTIL.OBJ: UTIL.BAS COMMON.H " + huge_header + "\n";
  EXPECT_TRUE(MakeReads());
  EXPECT_TRUE(MakeReads());
  ExpectCompiled(project_, {});
}

TEST(PrerequisiteLookupTest, EachNameIsLookedUpOncePerRun) {
  HeaderProject project({"MAIN", "UTIL", "MORE"});
  project.Add({"COMMON.H", "", "09:00"});
  project.Add({"NEW.H", "", "10:30"});
  project.Add({"MAIN.d", "MAIN.OBJ: MAIN.BAS COMMON.H\n", "09:58"});
  project.Add({"UTIL.d", "UTIL.OBJ: UTIL.BAS COMMON.H NEW.H\n", "09:58"});
  project.Add({"MORE.d", "MORE.OBJ: MORE.BAS COMMON.H\n", "09:58"});
  // Compiles write objects and depfiles, not the headers they read: what
  // a compiler does to a header after it was looked up counts for nothing.
  project.run.commands.on_command = [&project](const std::string& command) {
    if (command.rfind("BC ", 0) == 0) SetTime(project.run.files.files["COMMON.H"], "11:00");
  };

  ASSERT_EQ(project.Make(""), 0) << project.Output();

  EXPECT_EQ(project.Compiled(), std::vector<std::string>{"UTIL.BAS"});
  EXPECT_EQ(project.Lookups("COMMON.H"), 1);
  EXPECT_EQ(project.Lookups("NEW.H"), 1);
  // A source is looked up as the script's entry, not again for its depfile.
  EXPECT_EQ(project.Lookups("MORE.BAS"), 1);
}

}  // namespace
}  // namespace velm
