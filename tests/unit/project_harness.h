#pragma once

// The project the tests of the stages and of whole runs play on, on the
// fakes: the script MAIN.BAS and the files its entries name, dated so that
// everything is up to date (sources 09:50, objects 09:58, the program 10:00,
// the objects and libraries of the script's own sections 09:00), then
// changed as a test says; made stage by stage or as a whole run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "unit/case_times.h"
#include "unit/fake_make.h"

namespace velm {

struct ProjectLayout {
  std::string compiler = "BC";
  std::string linker = "LINK";
  // The module entries: a source (".BAS" when it names no extension), then
  // its options.
  std::vector<std::string> sources = {"MAIN", "UTIL"};
  std::vector<std::string> objects = {};
  std::vector<std::string> libraries = {};
  // The program, linked at 10:00 from the objects; without it a link is due.
  bool linked = true;
  // The sources edited at 10:05, after their objects were built.
  std::vector<std::string> edited = {};
  // Every time as a disk gives it, the full time beside the stamp (as the
  // tables shared with the end-to-end suite want it); the stamp alone
  // otherwise.
  bool disk_times = false;
};

class FakeProject {
 public:
  explicit FakeProject(const ProjectLayout& layout = {}) : layout_(layout) {
    make.SetScript(MakeScript({.compiler = layout.compiler,
                               .linker = layout.linker,
                               .sources = layout.sources,
                               .objects = layout.objects,
                               .libraries = layout.libraries}));
    Date(make.options.script_file, "09:50");
    for (const std::string& entry : layout.sources) {
      const std::string source = FileOf(entry, ".BAS");
      const bool edited =
          std::find(layout.edited.begin(), layout.edited.end(), source) != layout.edited.end();
      Date(source, edited ? "10:05" : "09:50");
      Date(CutAtLastDot(source) + ".OBJ", "09:58");
    }
    for (const std::string& entry : layout.objects) Date(FileOf(entry, ".OBJ"), "09:00");
    for (const std::string& entry : layout.libraries) Date(FileOf(entry, ".LIB"), "09:00");
    if (layout.linked && !layout.sources.empty()) {
      Date(CutAtLastDot(FileOf(layout.sources.front(), ".BAS")) + ".EXE", "10:00");
    }
  }
  FakeProject(const FakeProject&) = delete;
  FakeProject& operator=(const FakeProject&) = delete;

  // The file of that name, made (empty, undated) when there is none.
  FakeFile& File(const std::string& name) { return run.files.files[name]; }
  void Touch(const std::string& name, FileStamp stamp) { File(name).stamp = stamp; }
  // "HH:MM" on the project's day, as the layout dates its files.
  void Date(const std::string& name, const std::string& time) {
    if (layout_.disk_times) {
      SetTime(File(name), time);
    } else {
      int hour = 0;
      int minute = 0;
      std::sscanf(time.c_str(), "%d:%d", &hour, &minute);
      Touch(name, At(hour, minute));
    }
  }
  void Remove(const std::string& name) { run.files.files.erase(name); }

  // Reads the script, with the lookups of a run; what the stages then show
  // and look up is all of the output and of the lookups.
  const Script& Read() {
    script_.emplace(make.Read());
    EXPECT_FALSE(script_->stopped()) << make.Output();
    make.Output().clear();
    run.files.lookups.clear();
    return script_->value();
  }

  // The module loop, then the link stage, as the run takes them when the
  // script has a compiler line; the stop when they ended the run.
  MaybeStop CompileAndLink() {
    const Script& read = Read();
    if (MaybeStop stop = make.Compile(read)) return stop;
    return make.Link(read, true);
  }

  // A whole run from the command tail on; its exit status.
  int Make(const std::string& tail) {
    run.command_tail = tail;
    return run.Make();
  }

  std::string& Output() { return run.console.plain_output; }
  const std::string& Output() const { return run.console.plain_output; }
  // The output with the stop's line behind it, as the run shows it.
  std::string OutputWith(const MaybeStop& stop) {
    return Output() + (stop ? Shown(*stop) : std::string());
  }
  // Every "Reason:  " line, in order.
  std::vector<std::string> Reasons() const { return ReasonLines(Output()); }

  // The names looked up that end so, in the order they were looked up.
  std::vector<std::string> LookupsEndingIn(std::string_view end) const {
    std::vector<std::string> found;
    for (const std::string& name : run.files.lookups) {
      if (name.size() >= end.size() &&
          name.compare(name.size() - end.size(), end.size(), end) == 0) {
        found.push_back(name);
      }
    }
    return found;
  }

  // The commands started beside others, in the order they started.
  std::vector<std::string> Started() const {
    std::vector<std::string> started;
    for (const CommandRun& command : commands.runs) {
      if (command.started) started.push_back(command.command);
    }
    return started;
  }
  // The most commands that ran at once.
  int MostRunning() const {
    int most = 0;
    for (const CommandRun& command : commands.runs) {
      most = std::max(most, command.running_at_start);
    }
    return most;
  }

  FakeMake make;
  FakeRun& run = make.run;
  FakeFiles& files = make.run.files;
  FakeCommands& commands = make.run.commands;
  FakeConsole& console = make.run.console;

 private:
  // The file an entry names: its first word, with the extension given when
  // it names none.
  static std::string FileOf(const std::string& entry, const char* extension) {
    const std::string name = entry.substr(0, entry.find(' '));
    const std::size_t last = name.find_last_of("/\\");
    const bool has_extension =
        name.find('.', last == std::string::npos ? 0 : last) != std::string::npos;
    return has_extension ? name : name + extension;
  }
  static std::string CutAtLastDot(const std::string& name) {
    return name.substr(0, name.rfind('.'));
  }

  ProjectLayout layout_;
  std::optional<OrStop<Script>> script_;
};

}  // namespace velm
