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
#include "unit/project_harness.h"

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
struct HeaderProject : FakeProject {
  explicit HeaderProject(const std::vector<std::string>& modules = {"MAIN", "UTIL"})
      : FakeProject({.sources = modules, .disk_times = true}) {
    commands.on_command = [this](const std::string&) { NoteCommand(); };
  }

  void Change(const std::vector<std::pair<std::string, std::string>>& changes) {
    for (const auto& [name, time] : changes) {
      if (time == kMissing) {
        Remove(name);
      } else {
        SetTime(File(name), time);
      }
    }
  }

  FakeFile& Add(const AddedFile& added) {
    FakeFile& file = File(added.name);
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

  // The run with /W and the options, as a fresh run on the same files; its
  // exit status.
  int Make(const std::string& options) {
    Output().clear();
    commands.runs.clear();
    files.lookups.clear();
    files.reads.clear();
    decided_.reset();
    return FakeProject::Make("MAIN /W" + options);
  }

  // The sources compiled, in order: the compiler is BC.
  std::vector<std::string> Compiled() const {
    std::vector<std::string> sources;
    for (const std::string& command : commands.Commands()) {
      if (command.rfind("BC ", 0) == 0) sources.push_back(command.substr(3, command.find(',') - 3));
    }
    return sources;
  }

  long Lookups(const std::string& name) const {
    return std::count(files.lookups.begin(), files.lookups.end(), name);
  }
  bool LookedUp(const std::string& name) const { return Lookups(name) != 0; }

  // What the decisions did, before the first command ran: a compile that
  // succeeds has its depfile read when it ends.
  bool DecisionsLookedUp(const std::string& name) const {
    const auto end = files.lookups.begin() + static_cast<long>(Decided().lookups);
    return std::find(files.lookups.begin(), end, name) != end;
  }
  bool DecisionsRead(const std::string& name) const {
    const auto end = files.reads.begin() + static_cast<long>(Decided().reads);
    return std::find(files.reads.begin(), end, name) != end;
  }
  bool ReadAfterTheFirstCommand(const std::string& name) const {
    const auto begin = files.reads.begin() + static_cast<long>(Decided().reads);
    return std::find(begin, files.reads.end(), name) != files.reads.end();
  }

  // Marks where the decisions end: at the first command of the run.
  void NoteCommand() {
    if (!decided_) decided_ = Marks{files.lookups.size(), files.reads.size()};
  }

 private:
  struct Marks {
    std::size_t lookups;
    std::size_t reads;
  };
  Marks Decided() const {
    return decided_.value_or(Marks{files.lookups.size(), files.reads.size()});
  }

  std::optional<Marks> decided_;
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
  EXPECT_FALSE(project.DecisionsRead("UTIL.d"));
  EXPECT_FALSE(project.DecisionsLookedUp("UTIL.d"));
  EXPECT_FALSE(project.LookedUp("GONE.H"));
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

  // A fresh run on the same files; whether its decisions read UTIL.d.
  bool MakeReads(const std::string& options = "") {
    EXPECT_EQ(project_.Make(options), 0) << project_.Output();
    return project_.DecisionsRead("UTIL.d");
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

// A compile ended while it wrote the depfile, before it got to the object
// (every process of the build killed at once): the depfile, emptied as it
// was opened or cut after a whole name, says less than the object was made
// from, so the module is compiled; only its times tell it changed.
TEST_F(DepfileRecordTest, ADepfileRewrittenBesideAnUnchangedObjectAsksForACompile) {
  const std::vector<std::pair<const char*, std::string>> cut_short = {
      {"Emptied", ""},
      {"CutAfterAWholeName", "UTIL.OBJ: UTIL.BAS\n"},
  };
  for (const auto& [name, contents] : cut_short) {
    SCOPED_TRACE(name);
    // Built whole, so the log keeps the depfile as the compile wrote it.
    project_.run.files.files["UTIL.d"].contents = "UTIL.OBJ: UTIL.BAS COMMON.H\n";
    MakeReads("/F");
    FakeFile& depfile = project_.run.files.files["UTIL.d"];
    depfile.contents = contents;
    depfile.fine_time += 1;

    EXPECT_TRUE(MakeReads());
    ExpectCompiled(project_, {{"UTIL", "UTIL.d cannot be read."}});
  }
}

// A compile rewrites its depfile, perhaps within the old one's times on a
// disk that keeps coarse ones: it is read as the compile ends, and the run
// after the build reads no depfile.
TEST_F(DepfileRecordTest, ACompiledModulesDepfileIsReadWhenItsCompileEnds) {
  ASSERT_TRUE(MakeReads());
  project_.run.commands.on_command = [this](const std::string& command) {
    project_.NoteCommand();
    // The compiler writes the depfile anew, within the old one's times.
    if (command.rfind("BC UTIL.BAS", 0) == 0) {
      project_.run.files.files["UTIL.d"].contents = "UTIL.OBJ: UTIL.BAS NEW.H\n";
    }
  };
  EXPECT_FALSE(MakeReads("/F"));
  EXPECT_EQ(project_.Compiled(), (std::vector<std::string>{"MAIN.BAS", "UTIL.BAS"}));
  EXPECT_TRUE(project_.ReadAfterTheFirstCommand("UTIL.d"));

  // Looked up, to see that its times are those the log kept, and not read.
  EXPECT_FALSE(MakeReads());
  EXPECT_TRUE(project_.DecisionsLookedUp("UTIL.d"));
  // What it says now is what the compile wrote.
  ExpectCompiled(project_, {{"UTIL", "NEW.H does not exist."}});
}

// A module whose compile wrote no depfile has none looked for, until its
// object changes; one that had no record is looked for.
TEST(DepfileProbeTest, NoneIsLookedForWhereTheCompileWroteNone) {
  HeaderProject project;
  ASSERT_EQ(project.Make(""), 0) << project.Output();
  EXPECT_TRUE(project.LookedUp("MAIN.d"));
  EXPECT_TRUE(project.LookedUp("UTIL.d"));

  ASSERT_EQ(project.Make(""), 0) << project.Output();
  EXPECT_FALSE(project.LookedUp("MAIN.d"));
  EXPECT_FALSE(project.LookedUp("UTIL.d"));

  // Built again outside velm, with a depfile now: judged afresh.
  project.Add({"UTIL.d", "UTIL.OBJ: UTIL.BAS GONE.H\n", "09:59"});
  SetTime(project.run.files.files["UTIL.OBJ"], "09:59");
  ASSERT_EQ(project.Make(""), 0) << project.Output();
  EXPECT_FALSE(project.LookedUp("MAIN.d"));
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
  // Once per run is the promise, not a cost counted: a header that every
  // module includes costs one lookup, and every module is judged by the
  // same time of it.
  EXPECT_EQ(project.Lookups("COMMON.H"), 1);
  EXPECT_EQ(project.Lookups("NEW.H"), 1);
  // A source is looked up as the script's entry, not again for its depfile.
  EXPECT_EQ(project.Lookups("MORE.BAS"), 1);
}

}  // namespace
}  // namespace velm
