// Builds cut short at random moments, with the real C compiler and
// velm-link: whatever a run that was ended left behind (a half-written
// object, compiles still running, a record of an older object), the next
// run builds a program that runs and says what its sources say.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/process_runner.h"
#include "e2e/real_tools.h"

namespace velm::e2e {
namespace {

using namespace std::chrono_literals;

// One module that takes the compiler a while (its object is written over
// a good part of a second), and two small ones. Every module reads value.h,
// so a new value there makes every module out of date.
void WriteProject(const std::string& directory) {
  std::ostringstream big;
  big << "#include \"value.h\"\n";
  constexpr int kFunctions = 800;
  for (int i = 0; i < kFunctions; ++i) {
    big << "static int f" << i << "(int x) { return x * " << i + 1 << " + (x >> " << i % 7 << ") - "
        << i % 13 << "; }\n";
  }
  big << "static int (*const table[])(int) = {";
  for (int i = 0; i < kFunctions; ++i) big << (i == 0 ? "" : ",") << "f" << i;
  big << "};\n"
         "int big_value(void) {\n"
         "  int odd = 0;\n"
         "  for (unsigned i = 0; i < sizeof table / sizeof *table; ++i) odd += table[i](i) & 1;\n"
         "  return VALUE * 2 + odd - odd;\n"
         "}\n";
  WriteFile(directory + "/big.c", big.str());
  WriteFile(directory + "/small.c",
            "#include \"value.h\"\nint small_value(void) { return VALUE + 1; }\n");
  WriteFile(directory + "/main.c",
            "/* BEGIN MAKE\n"
            "'  cc -c -O2 -MMD\n"
            "'  velm-link\n"
            "'  begin c\n"
            "'    main.c -o main.o\n"
            "'    big.c -o big.o\n"
            "'    small.c -o small.o\n"
            "'  begin o\n"
            "'end make */\n"
            "#include <stdio.h>\n"
            "#include \"value.h\"\n"
            "int big_value(void);\n"
            "int small_value(void);\n"
            "int main(void) {\n"
            "  printf(\"value %d big %d small %d\\n\", VALUE, big_value(), small_value());\n"
            "  return 0;\n"
            "}\n");
}

void WriteValue(const std::string& directory, int value) {
  WriteFile(directory + "/value.h", "#define VALUE " + std::to_string(value) + "\n");
}

std::string Expected(int value) {
  return "value " + std::to_string(value) + " big " + std::to_string(value * 2) + " small " +
         std::to_string(value + 1) + "\n";
}

// The parent of every process, from /proc.
std::vector<std::pair<int, int>> ProcessParents() {
  std::vector<std::pair<int, int>> parents;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    // A process that ends while its line is read is left out: the read fails.
    std::ostringstream read;
    read << stat.rdbuf();
    const std::string text = read.str();
    // "pid (command) state ppid ...": the command may hold blanks.
    const std::string::size_type close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(text.substr(close + 1));
    char state = 0;
    int parent = 0;
    if (fields >> state >> parent) parents.emplace_back(std::stoi(name), parent);
  }
  return parents;
}

// Ends the program and everything it started at once, as the end of a
// session or the kernel's out-of-memory killer would: each process is
// stopped as it is found, so none starts another meanwhile, then all are
// killed.
void KillWithEverythingItStarted(pid_t program) {
  std::set<int> found = {program};
  kill(program, SIGSTOP);
  for (bool more = true; more;) {
    more = false;
    for (const auto& [pid, parent] : ProcessParents()) {
      if (found.count(parent) != 0 && found.insert(pid).second) {
        kill(pid, SIGSTOP);
        more = true;
      }
    }
  }
  for (const int pid : found) kill(pid, SIGKILL);
}

enum class Cut {
  kEverythingKilled,  // velm and its compiles, at once
  kVelmKilled,        // velm alone: its compiles go on in their groups
  kInterrupted,       // SIGINT, as Ctrl-C sends it
  kTerminated,        // SIGTERM
};

struct EndingCase {
  const char* label;
  Cut cut;
};

class InterruptedBuildTest : public ::testing::TestWithParam<EndingCase> {
 protected:
  // velm run in the project and ended after the delay, as the case says.
  void RunAndEnd(const std::vector<std::string>& arguments, std::chrono::microseconds delay) {
    test_support::Launch launch;
    launch.file = VELM_BINARY;
    launch.argv = {"velm"};
    launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
    launch.environment = RealToolsEnvironment();
    launch.working_directory = dir_.path();
    launch.timeout = 120s;
    launch.while_running = [&](pid_t velm, std::string&) {
      std::this_thread::sleep_for(delay);
      switch (GetParam().cut) {
        case Cut::kEverythingKilled:
          KillWithEverythingItStarted(velm);
          break;
        case Cut::kVelmKilled:
          kill(velm, SIGKILL);
          break;
        case Cut::kInterrupted:
          kill(velm, SIGINT);
          break;
        case Cut::kTerminated:
          kill(velm, SIGTERM);
          break;
      }
    };
    const test_support::ProcessResult ended = test_support::RunProcess(launch);
    ASSERT_FALSE(ended.timed_out);
  }

  // The program as the last run linked it, run.
  std::string ProgramSays() {
    test_support::Launch launch;
    launch.file = dir_.path() + "/main.EXE";
    launch.argv = {"main.EXE"};
    launch.working_directory = dir_.path();
    return test_support::RunProcess(launch).output;
  }

  TempDir dir_;
};

// Each run is ended at a moment drawn from the length of a whole build, so
// the ends fall before, inside and after the compile of the large module
// and the link; the next run, left to finish, builds the program anew.
TEST_P(InterruptedBuildTest, TheNextRunBuildsWhatTheSourcesSay) {
  WriteProject(dir_.path());
  WriteValue(dir_.path(), 1);
  const auto started = std::chrono::steady_clock::now();
  RunResult first = RunWithRealTools(dir_.path(), {"main.c", "/2"});
  ASSERT_EQ(Ending(first), "exit 0") << first.output;
  const auto build = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  ASSERT_EQ(ProgramSays(), Expected(1));

  std::mt19937 random(20270105);
  std::uniform_int_distribution<long long> moment(0, build.count() * 5 / 4);
  constexpr int kRuns = 20;
  for (int run = 0; run < kRuns; ++run) {
    const int value = run + 2;
    SCOPED_TRACE("run " + std::to_string(run) + ", value " + std::to_string(value));
    WriteValue(dir_.path(), value);
    // Every other run compiles side by side.
    const std::vector<std::string> arguments = {"main.c", run % 2 == 0 ? "/2" : "/2/J3"};
    RunAndEnd(arguments, std::chrono::microseconds(moment(random)));

    RunResult next = RunWithRealTools(dir_.path(), arguments);
    ASSERT_EQ(Ending(next), "exit 0") << next.output;
    EXPECT_EQ(next.output.find("Link error"), std::string::npos) << next.output;
    ASSERT_EQ(ProgramSays(), Expected(value)) << next.output;
    EXPECT_FALSE(EntryExists(dir_.path() + "/VELM.RSP"));
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, InterruptedBuildTest,
                         ::testing::Values(EndingCase{"EverythingKilled", Cut::kEverythingKilled},
                                           EndingCase{"VelmKilled", Cut::kVelmKilled},
                                           EndingCase{"Interrupted", Cut::kInterrupted},
                                           EndingCase{"Terminated", Cut::kTerminated}),
                         [](const auto& info) { return std::string(info.param.label); });

// A compiler that writes its object and then dies, as one that crashes or
// runs out of memory halfway: the object it left is not the module's.
TEST(DyingCompilerTest, LeavesNoObject) {
  TempDir dir;
  WriteProject(dir.path());
  WriteValue(dir.path(), 1);
  WriteFile(dir.path() + "/dying-cc",
            "#!/bin/sh\n"
            "case \"$*\" in\n"
            "  *big.c*) cc \"$@\" && head -c 1000 big.o > big.tmp && mv big.tmp big.o &&"
            " kill -KILL $$ ;;\n"
            "  *) exec cc \"$@\" ;;\n"
            "esac\n");
  std::filesystem::permissions(dir.path() + "/dying-cc", std::filesystem::perms::owner_all);
  std::string script = ReadFile(dir.path() + "/main.c").value();
  script.replace(script.find("'  cc "), 6, "'  ./dying-cc ");
  WriteFile(dir.path() + "/main.c", script);

  for (const char* options : {"/2", "/2/J3"}) {
    SCOPED_TRACE(options);
    RunResult run = RunWithRealTools(dir.path(), {"main.c", options});
    EXPECT_EQ(Ending(run), "exit 1") << run.output;
    EXPECT_NE(run.output.find("Compile error in big.c"), std::string::npos) << run.output;
    EXPECT_FALSE(EntryExists(dir.path() + "/big.o"));
    EXPECT_FALSE(EntryExists(dir.path() + "/big.d"));
    EXPECT_FALSE(EntryExists(dir.path() + "/main.EXE"));
  }
}

}  // namespace
}  // namespace velm::e2e
