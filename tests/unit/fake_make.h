#pragma once

// A make on the fakes, whole or stage by stage, for the tests of the line
// reader, the parser, the rebuild decisions and the build stages.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/scripts.h"
#include "console/print.h"
#include "console/stop_screen.h"
#include "core/options.h"
#include "core/stamp_lookup.h"
#include "core/stop.h"
#include "depend/command_log.h"
#include "depend/rebuild_decisions.h"
#include "fake/fake_run.h"
#include "make/compile_stage.h"
#include "make/link_stage.h"
#include "make/run_trace.h"
#include "script/parser.h"

namespace velm {

// A stamp on the day every test plays on.
inline FileStamp At(int hour, int minute, int second = 0) {
  return FakeFiles::MakeStamp(1992, 4, 12, hour, minute, second);
}

using test_scripts::CrLfLines;

// Every "Reason:  " line of the output, without the word, in order.
inline std::vector<std::string> ReasonLines(const std::string& output) {
  std::vector<std::string> reasons;
  constexpr std::string_view kReason = "Reason:  ";
  for (std::size_t at = output.find(kReason); at != std::string::npos;
       at = output.find(kReason, at + 1)) {
    reasons.push_back(
        output.substr(at + kReason.size(), output.find("\r\n", at) - at - kReason.size()));
  }
  return reasons;
}

// A make script from its parts: compiler and linker line, then the source,
// object and library sections, each opened by its section line, nothing
// indented.
struct ScriptParts {
  std::string compiler = "BC";
  std::string linker = "LINK";
  std::vector<std::string> sources{};
  std::vector<std::string> objects{};
  std::vector<std::string> libraries{};
};

inline std::vector<std::string> MakeScript(const ScriptParts& parts) {
  return test_scripts::ScriptLines(
      {.compiler = parts.compiler,
       .linker = parts.linker,
       .sections = {{"BAS", parts.sources}, {"OBJ", parts.objects}, {"LIB", parts.libraries}}});
}

// What a stop shows, as plain output.
inline std::string Shown(const Stop& stop) {
  FakeConsole console;
  console.plain_mode = true;
  ShowStop(console, stop);
  return console.plain_output;
}

// A make of the script file (MAIN.BAS unless named) on the fakes, in plain
// mode, so plain_output is the whole console, status texts included. Each
// stage can be run on its own, in the order of a run.
struct FakeMake {
  explicit FakeMake(std::string script_file = "MAIN.BAS") {
    run.console.plain_mode = true;
    options.script_file = std::move(script_file);
  }
  FakeMake(const FakeMake&) = delete;
  FakeMake& operator=(const FakeMake&) = delete;

  void SetScript(std::string bytes) {
    run.files.AddFile(options.script_file, std::move(bytes), At(9, 0));
  }
  void SetScript(const std::vector<std::string>& lines) { SetScript(CrLfLines(lines)); }

  std::string& Output() { return run.console.plain_output; }

  // Reads the script, with the lookups of a run.
  OrStop<Script> Read() { return ReadScript(options, run.files, Lookup()); }

  // The module loop with the runner the options choose, on a script read.
  MaybeStop Compile(const Script& script) {
    OrStop<LinkDue> due = RunCompiles(script, options, Decisions(script), keeper, run.files,
                                      run.console, run.commands, run.clock, trace);
    if (due.stopped()) return due.stop();
    compiled_ = *due;
    return std::nullopt;
  }

  // The link stage; objects_checked tells that Compile looked every object
  // up.
  MaybeStop Link(const Script& script, bool objects_checked) {
    RebuildDecisions& decisions = Decisions(script);
    const std::optional<LinkDue> due =
        objects_checked ? std::optional<LinkDue>(compiled_.value_or(LinkDue{})) : std::nullopt;
    return LinkProgram(script, options, due, decisions, keeper, run.console, run.files,
                       run.commands, trace);
  }

  // The link decision the run took: asked again with the link the script
  // gives now, it gives the same answer.
  LinkPlan LinkDecision(const Script& script) {
    RebuildDecisions& decisions = Decisions(script);
    return decisions.DecideLink(decisions.Due(), LinkCommand(script),
                                ResponseFileText(ResponseFileFor(script, options)));
  }

  StampLookup& Lookup() {
    if (!lookup_)
      lookup_ = std::make_unique<StampLookup>(
          run.files, [this](const std::string& name) { PrintMissingFile(run.console, name); },
          options.missing_as_old);
    return *lookup_;
  }

  // The decisions of one run, made for the first script that asks.
  RebuildDecisions& Decisions(const Script& script) {
    if (!decisions_) {
      decisions_ = std::make_unique<RebuildDecisions>(script, options, run.files, Lookup(), log);
    }
    return *decisions_;
  }

  FakeRun run;
  Options options;
  // The commands remembered: none unless a test records some first; what
  // the stages give it to keep is applied at once, as the run applies it.
  CommandLog log;
  // Every command the stages run, on the fake clock from 0.
  RunTrace trace{run.clock, 0, true};
  struct Keeper final : LogKeeper {
    explicit Keeper(CommandLog& log) : log(log) {}
    void Keep(const NewCompileRecord& record) override { log.Apply(record); }
    void Keep(const NewLinkRecord& record) override { log.Apply(record); }
    CommandLog& log;
  } keeper{log};

 private:
  std::optional<LinkDue> compiled_;
  std::unique_ptr<StampLookup> lookup_;
  std::unique_ptr<RebuildDecisions> decisions_;
};

}  // namespace velm
