#include "e2e/fake_tools_support.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "e2e/e2e_support.h"

namespace velm::e2e {

namespace {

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
  for (unsigned char byte : bytes) {
    if (byte == '%') {
      format += "%%";
    } else if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '\'') {
      format += static_cast<char>(byte);
    } else {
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
  for (const auto& [name, value] : values) {
    const std::string placeholder = "{{" + name + "}}";
    for (std::string::size_type at = script.find(placeholder); at != std::string::npos;
         at = script.find(placeholder, at + value.size())) {
      script.replace(at, placeholder.size(), value);
    }
  }
  return script;
}

constexpr const char* kLogsCommand = R"(if [ "$#" -ne 2 ] || [ "$1" != -c ]; then
  printf 'interpreter called as: %s\n' "$*" >> {{COMMANDS}}
  exit 127
fi
printf '%s\n' "$2" >> {{COMMANDS}}
)";

constexpr const char* kCompiler = R"(printf '%s\n' "$*" >> {{LOG}}
object=
previous=
for word in "$@"; do
  case $previous in *,) object=$word ;; esac
  previous=$word
done
if [ -n "$object" ]; then
  : > "$object" && touch -d {{TIME}} "$object" && printf '%s\n' "$object" >> {{WRITTEN}}
fi
)";

constexpr const char* kLinker = R"(printf '%s\n' "$*" >> {{LOG}}
call=$(($(wc -l < {{LOG}})))
for word in "$@"; do
  case $word in @*) cp "${word#@}" {{RESPONSE}}"$call" ;; esac
done
)";

constexpr const char* kBuildsExecutable =
    R"(: > {{EXE}} && touch -d {{TIME}} {{EXE}} && printf '%s\n' {{EXE}} >> {{WRITTEN}}
)";

// What every tool does after its own work: output, signals, exit status.
std::string EndingLines(const ToolBehaviour& behaviour, const std::string& pid_file) {
  std::string lines;
  if (!behaviour.output.empty()) lines += "printf '" + PrintfFormat(behaviour.output) + "'\n";
  if (behaviour.terminates_velm) lines += "kill -TERM \"$(cat " + Quoted(pid_file) + ")\"\n";
  if (behaviour.interrupts_itself) lines += "kill -INT $$\n";
  lines += "exit " + std::to_string(behaviour.exit_status) + "\n";
  return lines;
}

}  // namespace

FakeTools::FakeTools(std::string directory) : directory_(std::move(directory)) {
  MakeDirectory(directory_);
  MakeDirectory(BinDirectory());
  const std::string logs_command =
      Filled(kLogsCommand, {{"COMMANDS", Quoted(directory_ + "/commands.log")}});
  WriteScript(Interpreter(), logs_command + "exec /bin/sh -c \"$2\"\n");
  WriteScript(InterruptedInterpreter(), logs_command + "kill -INT $$\nexit 99\n");
}

void FakeTools::InstallCompiler(const std::string& name, const ToolBehaviour& behaviour) const {
  WriteScript(BinDirectory() + "/" + name,
              Filled(kCompiler, {{"LOG", Quoted(directory_ + "/compiler.log")},
                                 {"TIME", Quoted(behaviour.output_time)},
                                 {"WRITTEN", Quoted(directory_ + "/written.log")}}) +
                  EndingLines(behaviour, PidFile()));
}

void FakeTools::InstallLinker(const std::string& name, const ToolBehaviour& behaviour,
                              const std::string& executable) const {
  std::string script = Filled(kLinker, {{"LOG", Quoted(directory_ + "/linker.log")},
                                        {"RESPONSE", Quoted(directory_ + "/response.")}});
  if (!executable.empty()) {
    script += Filled(kBuildsExecutable, {{"EXE", Quoted(executable)},
                                         {"TIME", Quoted(behaviour.output_time)},
                                         {"WRITTEN", Quoted(directory_ + "/written.log")}});
  }
  WriteScript(BinDirectory() + "/" + name, script + EndingLines(behaviour, PidFile()));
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

std::optional<std::string> FakeTools::ResponseFileSeen(int call) const {
  return ReadFile(directory_ + "/response." + std::to_string(call));
}

std::set<std::string> FakeTools::WrittenFiles() const {
  const std::vector<std::string> lines = ReadLines(directory_ + "/written.log");
  return {lines.begin(), lines.end()};
}

}  // namespace velm::e2e
