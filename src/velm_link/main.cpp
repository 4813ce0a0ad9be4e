// velm-link: links what a velm response file names with the C compiler
// driver, so that velm works on POSIX without a period linker; started as
// velm-link++, with the C++ compiler driver.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/version.h"
#include "platform/parts/system_files.h"
#include "platform/parts/system_programs.h"
#include "velm_link/compiler_choice.h"
#include "velm_link/driver_run.h"
#include "velm_link/link_request.h"
#include "velm_link/resolve_request.h"

namespace {

using velm::SystemFamily;
using velm::SystemPrograms;
using velm::link::Language;

constexpr int kFailure = 1;

// The program as it was started, and what differs by that.
struct Program {
  Language language;
  std::string name;  // in every message
};

int Usage(const Program& program, std::FILE* stream, int status) {
  using namespace velm::link;
  const SystemFamily family = SystemPrograms::Family();
  const CompilerChoice choice = ChoiceFor(program.language, family);
  // "cc"; "gcc, cc or clang"
  std::string drivers;
  for (std::size_t i = 0; i < choice.drivers.size(); ++i) {
    if (i > 0) drivers += i + 1 < choice.drivers.size() ? ", " : " or ";
    drivers += choice.drivers[i];
  }
  const bool windows = family == SystemFamily::kWindows;
  std::string text = "Usage: " + program.name + " @RESPONSEFILE\n";
  text += "Links the objects and libraries that a response file in velm's layout\n";
  text += "names, with the " + choice.language + " compiler driver " +
          VariableReference(choice.variable, family) + " (else " + drivers +
          (windows ? " on PATH" : "") + ").\n";
  text += std::string("See ") + (windows ? "velm-link.txt" : "velm-link(1)") + ".\n";
  std::fputs(text.c_str(), stream);
  return status;
}

int Fail(const Program& program, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program.name.c_str(), message.c_str());
  return kFailure;
}

int Link(const Program& program, const std::string& written) {
  using namespace velm;
  using namespace velm::link;
  SystemFiles files;
  // The driver may make, rename or remove files: what the lookups read
  // before it no longer tells that a name is missing.
  SystemPrograms programs([&files] { files.FilesChanged(); });

  std::string bytes;
  const FileRead read = files.ReadFile(written, [&bytes](std::string_view piece) {
    bytes.append(piece);
    return true;
  });
  if (read.status != FileRead::Status::kRead) {
    return Fail(program, "cannot read " + written + ": " + read.failure);
  }
  ParsedResponse parsed = ReadLinkRequest(bytes);
  if (!parsed.error.empty()) return Fail(program, parsed.error);
  const std::vector<std::string> missing = ResolveRequest(files, parsed.request);
  for (const std::string& message : missing) Fail(program, message);
  if (!missing.empty()) return kFailure;

  const SystemFamily family = SystemPrograms::Family();
  const DriverRun run =
      RunDriver(programs, family, ChoiceFor(program.language, family), parsed.request);
  for (const std::string& message : run.messages) Fail(program, message);
  if (run.outcome.kind == ProgramOutcome::Kind::kExited) return run.outcome.code;
  SystemPrograms::EndAs(run.outcome);
}

}  // namespace

int main(int argc, char** argv) {
  const Language language = velm::link::LanguageOf(argc > 0 ? argv[0] : "");
  const Program program{language, std::string(velm::link::ProgramName(language))};
  if (argc != 2 || argv[1][0] == '\0') return Usage(program, stderr, kFailure);
  const std::string argument = argv[1];
  if (argument == "--help") return Usage(program, stdout, EXIT_SUCCESS);
  if (argument == "--version") {
    std::printf("%s %s\n", program.name.c_str(), velm::kVersion.data());
    return EXIT_SUCCESS;
  }
  if (argument.front() == '-') {
    Fail(program, "unknown option " + argument);
    return Usage(program, stderr, kFailure);
  }
  // "@FILE" is the usual form; a plain FILE names the response file too.
  const std::string written = argument.front() == '@' ? argument.substr(1) : argument;
  if (written.empty()) return Fail(program, "\"@\" names no response file");
  return Link(program, written);
}
