// The rebuild decisions: which modules are compiled and whether the program
// is linked, from the stamps of the sources, objects, executable and
// libraries, with the options that change them.

#include "depend/rebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "build/compile_stage.h"
#include "build/link_stage.h"
#include "common/rebuild_cases.h"
#include "driver/command_line.h"
#include "platform/dos_stamp.h"
#include "script/parser.h"
#include "unit/script_run.h"

namespace velm {
namespace {

using test_cases::kMissing;
using test_cases::RebuildCase;

// The time at which the compiler writes an object.
const FileStamp kBuildTime = At(11, 0);

// A time of the shared table, as the real platform gives it a file: the
// stamp of that local time and the full time to the nanosecond. A clock
// time is on the day the unit tests play on.
void SetTime(FakeFile& file, const std::string& time) {
  int year = 1992, month = 4, day = 12, hour = 0, minute = 0, second = 0;
  const bool whole = time.find('-') != std::string::npos;
  if (whole ? std::sscanf(time.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour,
                          &minute, &second) != 6
            : std::sscanf(time.c_str(), "%d:%d:%d", &hour, &minute, &second) < 2) {
    throw std::invalid_argument("not a time: " + time);
  }
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  const DosDateTime packed = PackDosDateTime(local);
  file.stamp = static_cast<FileStamp>(static_cast<std::uint32_t>(packed.date) << 16 | packed.time);
  using namespace std::chrono;
  const auto moment = sys_days{year_month_day{std::chrono::year{year},
                                              std::chrono::month{static_cast<unsigned>(month)},
                                              std::chrono::day{static_cast<unsigned>(day)}}} +
                      hours{hour} + minutes{minute} + seconds{second};
  file.fine_time = duration_cast<nanoseconds>(moment.time_since_epoch()).count();
}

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

FileStamp StampOf(const FakePlatform& fake, const std::string& name) {
  const auto file = fake.files.find(name);
  return file == fake.files.end() ? 0 : file->second.stamp;
}

class RebuildDecisionTest : public ::testing::TestWithParam<RebuildCase> {};

TEST_P(RebuildDecisionTest, CompilesAndLinksWhatIsOutOfDate) {
  const RebuildCase& c = GetParam();
  ScriptRun run;
  run.SetScript(MakeScript({.sources = {"MAIN", "UTIL"}, .libraries = {"TOOLS"}}));
  for (const auto& [name, time] : {std::pair{"MAIN.BAS", "09:50"}, {"UTIL.BAS", "09:50"},
                                    {"MAIN.OBJ", "09:58"}, {"UTIL.OBJ", "09:58"},
                                    {"MAIN.EXE", "10:00"}, {"TOOLS.LIB", "09:00"}}) {
    SetTime(run.fake.files[name], time);
  }
  for (const auto& [name, time] : c.changes) {
    if (time == kMissing) {
      run.fake.files.erase(name);
    } else {
      SetTime(run.fake.files[name], time);
    }
  }
  const FileStamp executable = StampOf(run.fake, "MAIN.EXE");
  const FileStamp main_object = StampOf(run.fake, "MAIN.OBJ");
  CompilerWritesObjects(run.fake);
  run.state.WordText = c.options;
  ParseOptions(run.state);

  ASSERT_EQ(run.Run(ParseScript, CompileStage, LinkStage), std::nullopt)
      << run.fake.plain_output;

  std::vector<std::string> compiled;
  for (const std::string& module : c.compiled) compiled.push_back(module + ".BAS");
  EXPECT_EQ(CompiledSources(run.fake), compiled);
  EXPECT_EQ(run.state.LinkNeeded, c.link_needed) << run.state.LinkReason;
  EXPECT_EQ(Linked(run.fake), c.linked);
  EXPECT_EQ(run.state.ReferenceStamp, executable != 0 ? executable : main_object);
  // The objects the build itself writes are never reported missing.
  EXPECT_EQ(run.fake.plain_output.find("Error:"), std::string::npos) << run.fake.plain_output;

  // Each module's object is looked up once; the main module's once more for
  // the reference when the executable is missing.
  const std::vector<std::string>& lookups = run.fake.lookups;
  EXPECT_EQ(std::count(lookups.begin(), lookups.end(), "UTIL.OBJ"), 1);
  EXPECT_EQ(std::count(lookups.begin(), lookups.end(), "MAIN.OBJ"), executable != 0 ? 1 : 2);

  // The response file is written whenever the link stage runs, and never
  // outlives it.
  EXPECT_EQ(run.fake.files.count("VELM.RSP"), 0u);
  EXPECT_EQ(run.fake.deletions.size(), run.state.CompileOnly != 0 ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RebuildDecisionTest, ::testing::ValuesIn(test_cases::kRebuildCases),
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
