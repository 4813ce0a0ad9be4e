// Whole runs of the main flow on the fake platform, from start-up to the
// end of the run: what start-up prepares shows in what every later step
// writes, names and runs.

#include "driver/make_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/main_flow.h"
#include "fake/fake_platform.h"
#include "unit/run_to_exit.h"
#include "unit/script_run.h"

namespace velm {
namespace {

TEST(StartUpTest, ShowsNothing) {
  FakePlatform fake;
  MakeState state(fake);
  StartUp(state);
  // The banner screen comes after it.
  EXPECT_EQ(fake.console_output, "");
  EXPECT_EQ(fake.screen.CursorRow(), 1);
  EXPECT_TRUE(fake.runs.empty());
}

const std::string kCompileHeader = " Compiling:  Press ESC to abort.\r\n\r\n";
const std::string kLinkHeader = " Linking:  Press CTRL-C to abort.\r\n";

struct WholeRunCase {
  const char* name;
  std::string command_tail;
  // Changes to the up-to-date project of MAIN and UTIL.
  std::function<void(FakePlatform&)> change;
  std::string output;
  std::vector<std::string> commands;
  std::string response_file;  // as the linker saw it; empty: no link ran
  int exit_status;
};

void PrintTo(const WholeRunCase& c, std::ostream* out) { *out << c.name; }

class WholeRunTest : public ::testing::TestWithParam<WholeRunCase> {};

TEST_P(WholeRunTest, WritesRunsAndEndsAsStartUpPrepared) {
  const WholeRunCase& c = GetParam();
  FakePlatform fake;
  fake.plain_mode = true;
  fake.command_tail = c.command_tail;
  // The report's seconds: 27 ticks from start-up to the end.
  fake.tick_sequence = {5000, 5027};
  fake.AddFile("MAIN.BAS",
               ScriptText(MakeScript({.sources = {"MAIN", "UTIL /Z"}, .objects = {"EXTRA"}})),
               At(9, 50));
  fake.AddFile("UTIL.BAS", "", At(9, 50));
  for (const char* object : {"MAIN.OBJ", "UTIL.OBJ", "EXTRA.OBJ"}) {
    fake.AddFile(object, "", At(9, 58));
  }
  fake.AddFile("MAIN.EXE", "", At(10, 0));
  c.change(fake);

  EXPECT_EQ(RunToExit([&] { RunMake(fake); }), c.exit_status);

  EXPECT_EQ(fake.plain_output, c.output);
  EXPECT_EQ(fake.Commands(), c.commands);
  std::string seen;
  for (const CommandRun& run : fake.runs) {
    if (run.command == "LINK @VELM.RSP") seen = run.files.at("VELM.RSP").contents;
  }
  EXPECT_EQ(seen, c.response_file);
  EXPECT_EQ(fake.files.count("VELM.RSP"), 0u);
}

void NoChange(FakePlatform&) {}

INSTANTIATE_TEST_SUITE_P(
    Runs, WholeRunTest,
    ::testing::Values(
        WholeRunCase{"UpToDate", "main", NoChange,
                     "\r\n Make completed:  2 seconds.\r\n\r\n", {}, "", 0},
        WholeRunCase{"CompilesOneModuleAndLinks", "main /m",
                     [](FakePlatform& fake) { fake.files["UTIL.BAS"].stamp = At(10, 5); },
                     kCompileHeader + "BC UTIL.BAS, UTIL.OBJ /Z;\r\n\r\n" + kLinkHeader +
                         "\r\n Make completed:  2 seconds.\r\n\r\n",
                     {"BC UTIL.BAS, UTIL.OBJ /Z;", "LINK @VELM.RSP"},
                     "MAIN.OBJ+\r\nUTIL.OBJ+\r\nEXTRA.OBJ\r\nMAIN.EXE \r\nMAIN.MAP;\r\n", 0},
        WholeRunCase{"CompileErrorEndsTheRun", "main",
                     [](FakePlatform& fake) {
                       fake.files["MAIN.BAS"].stamp = At(10, 5);
                       fake.outcomes.push_back({CommandOutcome::Kind::kExited, 2});
                     },
                     kCompileHeader + "BC MAIN.BAS, MAIN.OBJ ;\r\n\r\n" +
                         " Compile error in MAIN.BAS.  Make terminated.\r\n",
                     {"BC MAIN.BAS, MAIN.OBJ ;"}, "", 1},
        WholeRunCase{"MissingScriptNamedWithoutExtension", "nosuch", NoChange,
                     "Error:  Cannot find NOSUCH.BAS\r\n", {}, "", 1}),
    [](const ::testing::TestParamInfo<WholeRunCase>& info) { return info.param.name; });

}  // namespace
}  // namespace velm
