/*
 * Builds the fake tools as /bin/sh scripts from text templates and reads back the logs those
 * scripts append to. A tool's script is put together in running order: the trap, its log line and
 * own work, then the ending lines shared by compiler and linker. Paths and texts are quoted for
 * the shell before they fill a template. Scripts and readers meet only through file names in one
 * directory, such as runs.log or response.1, so a name changed on one side must change on the
 * other.
 */
#include "e2e/fake_tools_support.h"

#include <cstdio>
#include <sstream>
#include <utility>
#include <vector>

#include "e2e/e2e_support.h"

namespace velm::e2e {

namespace {

// Between single quotes the shell takes every byte as it is except the quote itself, so a quote
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char byte : text) {
    if (byte == '\'') {
      quoted += "'\\''";
    } else {
      quoted += byte;
    }
  }
  return quoted + "'";
}

// A printf format that writes exactly these bytes.
std::string PrintfFormat(const std::string& bytes) {
  std::string format;
  // The unsigned type keeps a byte such as 0xFF at 255, written \377; as a negative number it
  // would not fit three octal digits.
  for (unsigned char byte : bytes) {
    if (byte == '%') {
      format += "%%";
    } else if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '\'') {
      format += static_cast<char>(byte);
    } else {
      // The single quote is escaped too, because callers put the format between single quotes.
      // Three digits each time keep a digit that follows apart: a newline and then 1 become \0121.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      format += escape;
    }
  }
  return format;
}

void WriteScript(const std::string& path, const std::string& text) {
  test_support::WriteExecutable(path, "#!/bin/sh\n" + text);
}

// The script with each {{NAME}} replaced by its value.
std::string Filled(std::string script,
                   const std::vector<std::pair<std::string, std::string>>& values) {
  // The pairs are applied in turn, so a later name is also replaced inside a value that an earlier
  // pair put in.
  for (const auto& [name, value] : values) {
    const std::string placeholder = "{{" + name + "}}";
    // The search goes on behind the value just put in, so a value that holds its own placeholder
    // cannot loop forever.
    for (std::string::size_type at = script.find(placeholder); at != std::string::npos;
         at = script.find(placeholder, at + value.size())) {
      script.replace(at, placeholder.size(), value);
    }
  }
  return script;
}

// Only the form "-c TEXT" is accepted. Any other call leaves an "interpreter called as" line in
// the log and ends with 127, so a test that compares the commands sees it.
constexpr const char* kLogsCommand = R"(if [ "$#" -ne 2 ] || [ "$1" != -c ]; then
  printf 'interpreter called as: %s\n' "$*" >> {{COMMANDS}}
  exit 127
fi
printf '%s\n' "$2" >> {{COMMANDS}}
)";

constexpr const char* kCompilerLog = R"(printf '%s\n' "$*" >> {{LOG}}
)";

// The object is the word after one that ends in a comma: "main.c, main.o" gives main.o, and the
// last such pair wins. Without one nothing is built. The file is logged as written only if
// creating and dating it both worked.
constexpr const char* kCompiler = R"(object=
previous=
for word in "$@"; do
  case $previous in *,) object=$word ;; esac
  previous=$word
done
if [ -n "$object" ]; then
  : > "$object" && touch -d {{TIME}} "$object" && printf '%s\n' "$object" >> {{WRITTEN}}
fi
)";

// The call logs itself before it counts the log's lines, so the first call gets number 1 and
// copies its response file to response.1. The outer arithmetic strips blanks that wc may print
// around the number.
constexpr const char* kLinker = R"(printf '%s\n' "$*" >> {{LOG}}
call=$(($(wc -l < {{LOG}})))
for word in "$@"; do
  case $word in @*) cp "${word#@}" {{RESPONSE}}"$call" ;; esac
done
)";

constexpr const char* kBuildsExecutable =
    R"(: > {{EXE}} && touch -d {{TIME}} {{EXE}} && printf '%s\n' {{EXE}} >> {{WRITTEN}}
)";

// A call's start or end line: what, when, the arguments last.
constexpr const char* kLogsRun =
    R"sh(printf '%s %s %s %s\n' {{WHAT}} "$(date +%s%N)" "$(cut -d' ' -f5 /proc/$$/stat)" "$*" >> {{RUNS}}
)sh";

// The count includes this call's own start line, so that line must be logged before the wait.
// After 1000 tries of 0.02 seconds the script goes on without an error.
constexpr const char* kWaitsForStarts = R"sh(tries=0
while [ "$(grep -c '^start ' {{RUNS}})" -lt {{COUNT}} ] && [ $tries -lt 1000 ]; do
  sleep 0.02
  tries=$((tries + 1))
done
)sh";

// Until `count` calls sleep (or what DONE tests holds): each sleeper logs
// its process id, then becomes `sleep` itself.
constexpr const char* kWaitsForSleepers = R"sh(tries=0
until {{DONE}} [ "$(for pid in $(grep '^asleep ' {{RUNS}} | cut -d' ' -f2); do
             [ "$(cat /proc/$pid/comm 2>/dev/null)" = sleep ] && echo "$pid"
           done | wc -l)" -ge {{COUNT}} ] || [ $tries -ge 1000 ]; do
  sleep 0.02
  tries=$((tries + 1))
done
)sh";

// The escaped dollars leave the process id to the inner shell, and exec keeps that id, so the
// logged id is the one of the sleep itself.
constexpr const char* kSleeps =
    R"sh(sh -c "printf 'asleep %s\n' \$\$ >> {{RUNS}}; exec sleep {{SECONDS}}"
)sh";

// What every tool does after its own work: output, signals, exit status.
std::string EndingLines(const ToolBehaviour& behaviour, const std::string& directory,
                        const std::string& pid_file) {
  const std::string runs = Quoted(directory + "/runs.log");
  const std::string sent = Quoted(directory + "/signal-sent");
  const std::string count = std::to_string(behaviour.waits_for_sleepers);
  const std::string await_sleepers =
      Filled(kWaitsForSleepers, {{"DONE", ""}, {"RUNS", runs}, {"COUNT", count}});
  // Another call may have sent the signal already, and the sleepers it
  // ended are no longer there to count.
  const std::string await_sleepers_or_signal = Filled(
      kWaitsForSleepers, {{"DONE", "[ -d " + sent + " ] ||"}, {"RUNS", runs}, {"COUNT", count}});
  std::string lines;
  if (behaviour.logs_runs) lines += Filled(kLogsRun, {{"WHAT", "start"}, {"RUNS", runs}});
  if (behaviour.waits_for_starts > 0) {
    lines += Filled(kWaitsForStarts,
                    {{"RUNS", runs}, {"COUNT", std::to_string(behaviour.waits_for_starts)}});
  }
  if (!behaviour.error_output.empty()) {
    lines += "printf '" + PrintfFormat(behaviour.error_output) + "' >&2\n";
  }
  if (!behaviour.output.empty()) lines += "printf '" + PrintfFormat(behaviour.output) + "'\n";
  // mkdir fails when the directory is already there, so just one call gets past it. The directory
  // stays, so later runs send no second signal either. A minus before the id makes kill address
  // the process group of that number.
  if (!behaviour.signals_velm.empty()) {
    // One call sends it, however many run: a second signal could come
    // when no command runs any more, and end velm there.
    const std::string kill = "mkdir " + sent + " 2>/dev/null && kill -" + behaviour.signals_velm +
                             " " + (behaviour.signals_velm_group ? "-" : "") + "\"$(cat " +
                             Quoted(pid_file) + ")\"\n";
    // With a sleep to come, wait and signal go into the background: this call has yet to reach its
    // own sleep, which may be one of those counted.
    lines += behaviour.sleeps.empty() ? kill : "(\n" + await_sleepers_or_signal + kill + ") &\n";
  }
  // Placed before the sleep, so the call that has the word is ended while the others go on to
  // sleep.
  if (!behaviour.interrupting_argument.empty()) {
    lines +=
        "for word in \"$@\"; do\n  if [ \"$word\" = " + Quoted(behaviour.interrupting_argument) +
        " ]; then\n" + await_sleepers + "    kill -INT $$\n  fi\ndone\n";
  }
  if (!behaviour.sleeps.empty()) {
    lines += Filled(kSleeps, {{"RUNS", runs}, {"SECONDS", behaviour.sleeps}});
  }
  // Placed before the end line, so a call ended by this signal has no end in runs.log and Runs()
  // leaves it at -1.
  if (behaviour.interrupts_itself) lines += "kill -INT $$\n";
  if (behaviour.logs_runs) lines += Filled(kLogsRun, {{"WHAT", "end"}, {"RUNS", runs}});
  lines += "exit " + std::to_string(behaviour.exit_status) + "\n";
  return lines;
}

// The trap comes first, before the signal can come.
std::string TrapLine(const ToolBehaviour& behaviour) {
  return behaviour.traps.empty() ? "" : "trap " + Quoted(behaviour.traps) + " INT TERM HUP\n";
}

}  // namespace

FakeTools::FakeTools(std::string directory) : directory_(std::move(directory)) {
  MakeDirectory(directory_);
  MakeDirectory(BinDirectory());
  const std::string logs_command =
      Filled(kLogsCommand, {{"COMMANDS", Quoted(directory_ + "/commands.log")}});
  // exec puts the command's shell in place of this one, so its exit status or signal is what velm
  // sees of the interpreter.
  WriteScript(Interpreter(), logs_command + "exec /bin/sh -c \"$2\"\n");
  WriteScript(InterruptedInterpreter(), logs_command + "kill -INT $$\nexit 99\n");
}

void FakeTools::InstallCompiler(const std::string& name, const ToolBehaviour& behaviour) const {
  std::string fails;
  for (const std::string& word : behaviour.failing_arguments) {
    fails += "for word in \"$@\"; do\n  if [ \"$word\" = " + Quoted(word) + " ]; then echo " +
             Quoted("failed: " + word) + "; exit 2; fi\ndone\n";
  }
  // The log line comes before the failing words, so a refused call is still in compiler.log; the
  // object comes after them, so a refused call builds none. Its exit skips the ending lines too,
  // and it never shows up in Runs().
  WriteScript(BinDirectory() + "/" + name,
              TrapLine(behaviour) +
                  Filled(kCompilerLog, {{"LOG", Quoted(directory_ + "/compiler.log")}}) + fails +
                  Filled(kCompiler, {{"TIME", Quoted(behaviour.output_time)},
                                     {"WRITTEN", Quoted(directory_ + "/written.log")}}) +
                  EndingLines(behaviour, directory_, PidFile()));
}

// The linker takes no notice of failing_arguments.
void FakeTools::InstallLinker(const std::string& name, const ToolBehaviour& behaviour,
                              const std::string& executable) const {
  std::string script =
      TrapLine(behaviour) + Filled(kLinker, {{"LOG", Quoted(directory_ + "/linker.log")},
                                             {"RESPONSE", Quoted(directory_ + "/response.")}});
  if (!executable.empty()) {
    script += Filled(kBuildsExecutable, {{"EXE", Quoted(executable)},
                                         {"TIME", Quoted(behaviour.output_time)},
                                         {"WRITTEN", Quoted(directory_ + "/written.log")}});
  }
  WriteScript(BinDirectory() + "/" + name, script + EndingLines(behaviour, directory_, PidFile()));
}

std::vector<std::string> FakeTools::Commands() const {
  return ReadLines(directory_ + "/commands.log");
}

std::vector<std::string> FakeTools::CompilerCalls() const {
  return ReadLines(directory_ + "/compiler.log");
}

std::vector<std::string> FakeTools::LinkerCalls() const {
  return ReadLines(directory_ + "/linker.log");
}

// A call without an "@" argument leaves no copy, yet it uses up its number.
std::optional<std::string> FakeTools::ResponseFileSeen(int call) const {
  return ReadFile(directory_ + "/response." + std::to_string(call));
}

std::vector<ToolRun> FakeTools::Runs() const {
  std::vector<ToolRun> runs;
  for (const std::string& line : ReadLines(directory_ + "/runs.log")) {
    std::istringstream fields(line);
    std::string what;
    long long time = 0;
    int group = 0;
    // The sleepers write their "asleep" lines into the same log; those are no calls.
    if (line.rfind("start ", 0) != 0 && line.rfind("end ", 0) != 0) continue;
    fields >> what >> time >> group;
    std::string arguments;
    std::getline(fields >> std::ws, arguments);
    if (what == "start") {
      runs.push_back(ToolRun{arguments, time, -1, group});
      continue;
    }
    for (ToolRun& run : runs) {
      // An end goes to the earliest open call with the same arguments. For two equal calls started
      // at 10 and 20 and ended at 30 and 40 this gives 10 to 30 and 20 to 40, whichever really
      // ended first.
      if (run.arguments == arguments && run.end < 0) {
        run.end = time;
        break;
      }
    }
  }
  return runs;
}

// As a set, a file written by several calls counts once.
std::set<std::string> FakeTools::WrittenFiles() const {
  const std::vector<std::string> lines = ReadLines(directory_ + "/written.log");
  return {lines.begin(), lines.end()};
}

}  // namespace velm::e2e
