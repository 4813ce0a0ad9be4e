/*
 * Lays out a dated project folder in a temporary root, runs the velm binary in it and checks what
 * the run left behind. The fake tools are installed beside the project before a test writes its
 * files. Make then takes a snapshot of the folder on each side of the run, drops from both what
 * the run may change, and expects the rest to be equal. RunVelm starts the same binary without
 * those checks.
 */
#include "e2e/project_fixture_support.h"

namespace velm::e2e {

namespace {

constexpr std::string_view kProjectDay = "2024-05-10 ";

}  // namespace

std::string ScriptText(const ProjectScript& script) {
  test_scripts::ScriptShape shape = {.compiler = script.compiler_line,
                                     .linker = script.linker_line,
                                     .sections = {{"BAS", script.sources}},
                                     .indent = "  ",
                                     .entry_indent = "    "};
  // With libraries but no objects an empty OBJ section is still written, so LIB stays the third
  // section.
  if (!script.objects.empty() || !script.libraries.empty()) {
    shape.sections.push_back({"OBJ", script.objects});
  }
  if (!script.libraries.empty()) shape.sections.push_back({"LIB", script.libraries});
  std::vector<std::string> lines = test_scripts::ScriptLines(shape);
  lines.insert(lines.begin(), "DECLARE SUB Util ()");
  lines.push_back("CALL Util");
  return CrLfLines(lines);
}

std::string At(const std::string& clock) {
  // "09:50" becomes "2024-05-10 09:50:00"; "09:50:30" only gets the day in front.
  return std::string(kProjectDay) + clock + (clock.size() == 5 ? ":00" : "");
}

ProjectFolder::ProjectFolder() : project_(root_.Path("project")) {
  UseUtcLocalTime();
  MakeDirectory(project_);
}

void ProjectFolder::WriteProjectFile(const std::string& name, const std::string& bytes,
                                     const std::string& local_time) {
  // Writing gives the file the current time, so the date has to be set afterwards.
  WriteFile(InProject(name), bytes);
  SetTime(name, local_time);
}

void ProjectFolder::SetTime(const std::string& name, const std::string& local_time) {
  SetModificationTime(InProject(name), local_time);
}

RunResult ProjectFolder::RunVelm(const std::vector<std::string>& arguments, int timeout_seconds,
                                 const std::string& pid_file) const {
  return RunProgram(VELM_BINARY, {.arguments = arguments,
                                  .working_directory = project_,
                                  .environment = {"PATH=/usr/bin:/bin", "TZ=UTC"},
                                  .timeout_seconds = timeout_seconds,
                                  .pid_file = pid_file});
}

ProjectTest::ProjectTest() : tools_(root_.Path("tools")) {
  tools_.InstallCompiler("CompilerName", {});
  tools_.InstallLinker("LinkerName", {}, "MAIN.EXE");
}

void ProjectTest::WriteStandardProject(const ProjectScript& script) {
  // Sources (09:50) are older than objects (09:58), and those older than the program (10:00); a
  // test makes one source out of date by moving it past its object, say to 10:05.
  WriteProjectFile("MAIN.BAS", ScriptText(script), At("09:50"));
  WriteProjectFile("UTIL.BAS", "SUB Util\r\nEND SUB\r\n", At("09:50"));
  WriteProjectFile("MAIN.OBJ", "main object", At("09:58"));
  WriteProjectFile("UTIL.OBJ", "util object", At("09:58"));
  WriteProjectFile("MAIN.EXE", "main program", At("10:00"));
  WriteProjectFile("EXTRA.OBJ", "extra object", At("09:00"));
  WriteProjectFile("TOOLS.LIB", "tools library", At("09:00"));
  WriteProjectFile("MORE.LIB", "more library", At("09:00"));
}

RunResult ProjectTest::Make(const std::vector<std::string>& arguments,
                            const MakeSettings& settings) {
  std::vector<std::string> environment = {"PATH=" + tools_.BinDirectory() + ":/usr/bin:/bin",
                                          "TZ=UTC"};
  // A given comspec wins over logging_interpreter.
  if (!settings.comspec.empty()) {
    environment.push_back("COMSPEC=" + settings.comspec);
  } else if (settings.logging_interpreter) {
    environment.push_back("COMSPEC=" + tools_.Interpreter());
  }

  Snapshot before = TakeSnapshot(project_);
  RunResult result = RunProgram(
      VELM_BINARY, {arguments, project_, environment, 30, tools_.PidFile(), settings.error_apart});
  Snapshot after = TakeSnapshot(project_);

  EXPECT_FALSE(result.timed_out) << "velm did not end";
  // What the tools built is theirs to change, with the depfile beside each
  // object (which a compile that does not succeed takes with it), and the
  // commands that built it are velm's to remember.
  for (const std::string& written : tools_.WrittenFiles()) {
    // UTIL.OBJ gives UTIL.d: only the text from the last dot on is replaced.
    const std::string depfile = written.substr(0, written.rfind('.')) + ".d";
    for (const std::string& name : {written, depfile}) {
      // Erased on both sides, so a file created, rewritten or removed by the run makes no
      // difference.
      before.erase(name);
      after.erase(name);
    }
  }
  before.erase(".velm_log");
  after.erase(".velm_log");
  // When the file is to stay, it is left in both snapshots and the comparison below covers it.
  if (!settings.response_file_stays) {
    EXPECT_FALSE(EntryExists(InProject("VELM.RSP"))) << "VELM.RSP was left behind";
    before.erase("VELM.RSP");
    after.erase("VELM.RSP");
  }
  // A failed expectation does not end the function, so the caller still gets the result.
  EXPECT_EQ(SnapshotDifferences(before, after), std::vector<std::string>{})
      << "the run changed files it does not own";
  return result;
}

}  // namespace velm::e2e
