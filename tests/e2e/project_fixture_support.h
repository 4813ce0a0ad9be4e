#pragma once

// The project folder of one test, the fake tools beside it, and a run of
// velm in it that checks what every run must leave behind.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/fake_tools_support.h"

namespace velm::e2e {

// The make script of MAIN.BAS, with program text around it: the compiler,
// linker and section lines indented by two blanks, the entries by four.
struct ProjectScript {
  std::string compiler_line = "CompilerName /A";
  std::string linker_line = "LinkerName /B";
  std::vector<std::string> sources = {"MAIN.BAS /Q", "UTIL"};
  // The object section is written when either list has entries.
  std::vector<std::string> objects = {};
  std::vector<std::string> libraries = {};
};
std::string ScriptText(const ProjectScript& script);

// "HH:MM" or "HH:MM:SS" on the day every project file is dated.
std::string At(const std::string& clock);

struct MakeSettings {
  // COMSPEC names the fake interpreter that logs each command; when false
  // COMSPEC is unset and velm runs /bin/sh.
  bool logging_interpreter = true;
  std::string comspec = {};  // when not empty, COMSPEC's value instead
  // The run must leave an existing VELM.RSP (or its absence) as it was;
  // otherwise there must be none afterwards.
  bool response_file_stays = false;
  // velm's standard error is kept apart, so the output holds only what
  // velm writes to standard output.
  bool error_apart = false;
};

// The folder "project" of one test, in a temporary folder of its own
// (root_, where a test keeps what is not the project's), local time UTC.
class ProjectFolder {
 public:
  ProjectFolder();

  std::string InProject(std::string_view name) const { return project_ + "/" + std::string(name); }
  // The file written and dated: "YYYY-MM-DD HH:MM:SS" in local time (At()).
  void WriteProjectFile(const std::string& name, const std::string& bytes,
                        const std::string& local_time);
  void SetTime(const std::string& name, const std::string& local_time);

  // velm run in the project with the system's own tools on PATH.
  RunResult RunVelm(const std::vector<std::string>& arguments, int timeout_seconds = 30,
                    const std::string& pid_file = "") const;

 protected:
  TempDir root_;
  const std::string project_;
};

// A project folder with the fake tools beside it (tools_) and a run of velm
// in it that checks what every run must leave behind.
class ProjectTest : public ::testing::Test, public ProjectFolder {
 protected:
  ProjectTest();

  // MAIN.BAS holding the script and dated 09:50, UTIL.BAS 09:50, MAIN.OBJ
  // and UTIL.OBJ 09:58, MAIN.EXE 10:00, EXTRA.OBJ, TOOLS.LIB and MORE.LIB
  // 09:00: everything up to date.
  void WriteStandardProject(const ProjectScript& script = {});

  // Runs velm in the project. Checks that it ended in time, left no
  // VELM.RSP, and changed no file but what the fake tools built.
  RunResult Make(const std::vector<std::string>& arguments, const MakeSettings& settings = {});

  FakeTools tools_;
};

}  // namespace velm::e2e
