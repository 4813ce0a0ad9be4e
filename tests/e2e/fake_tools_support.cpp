#include "e2e/fake_tools_support.h"

#include <sys/stat.h>

#include <cstdio>
#include <stdexcept>
#include <utility>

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
  WriteFile(path, "#!/bin/sh\n" + text);
  if (chmod(path.c_str(), 0755) != 0) throw std::runtime_error("chmod " + path);
}

// Builds the named file with the chosen time and records that it did.
std::string BuildFileLines(const std::string& name_expression, const std::string& time,
                           const std::string& written_log) {
  return ": > " + name_expression + " && touch -d " + Quoted(time) + " " + name_expression +
         " && printf '%s\\n' " + name_expression + " >> " + Quoted(written_log) + "\n";
}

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
  const std::string commands = Quoted(directory_ + "/commands.log");
  const std::string logging_lines =
      "if [ \"$#\" -ne 2 ] || [ \"$1\" != -c ]; then\n"
      "  printf 'interpreter called as: %s\\n' \"$*\" >> " +
      commands +
      "\n"
      "  exit 127\n"
      "fi\n"
      "printf '%s\\n' \"$2\" >> " +
      commands + "\n";
  WriteScript(Interpreter(), logging_lines + "exec /bin/sh -c \"$2\"\n");
  WriteScript(InterruptedInterpreter(), logging_lines + "kill -INT $$\nexit 99\n");
}

void FakeTools::InstallCompiler(const std::string& name, const ToolBehaviour& behaviour) const {
  WriteScript(
      BinDirectory() + "/" + name,
      "printf '%s\\n' \"$*\" >> " + Quoted(directory_ + "/compiler.log") +
          "\n"
          "object=\n"
          "previous=\n"
          "for word in \"$@\"; do\n"
          "  case $previous in *,) object=$word ;; esac\n"
          "  previous=$word\n"
          "done\n"
          "if [ -n \"$object\" ]; then\n  " +
          BuildFileLines("\"$object\"", behaviour.output_time, directory_ + "/written.log") +
          "fi\n" + EndingLines(behaviour, PidFile()));
}

void FakeTools::InstallLinker(const std::string& name, const ToolBehaviour& behaviour,
                              const std::string& executable) const {
  const std::string log = Quoted(directory_ + "/linker.log");
  std::string script = "printf '%s\\n' \"$*\" >> " + log +
                       "\n"
                       "call=$(($(wc -l < " +
                       log +
                       ")))\n"
                       "for word in \"$@\"; do\n"
                       "  case $word in @*) cp \"${word#@}\" " +
                       Quoted(directory_ + "/response.") +
                       "\"$call\" ;; esac\n"
                       "done\n";
  if (!executable.empty()) {
    script +=
        BuildFileLines(Quoted(executable), behaviour.output_time, directory_ + "/written.log");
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
