// velm-link: links what a velm response file names with the C compiler
// driver, so that velm works on POSIX without a period linker.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/parts/system_files.h"
#include "platform/parts/system_programs.h"
#include "velm_link/driver_argv.h"
#include "velm_link/link_request.h"
#include "velm_link/resolve_request.h"

namespace {

constexpr int kFailure = 1;

int Usage(std::FILE* stream, int status) {
  const std::string text =
      "Usage: velm-link @RESPONSEFILE\n"
      "Links the objects and libraries that a response file in velm's layout\n"
      "names, with the C compiler driver $CC (else " +
      velm::SystemPrograms::DefaultCompilerDriver() + "). See velm-link(1).\n";
  std::fputs(text.c_str(), stream);
  return status;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "velm-link: %s\n", message.c_str());
  return kFailure;
}

int Link(const std::string& written) {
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
    return Fail("cannot read " + written + ": " + read.failure);
  }
  ParsedResponse parsed = ReadLinkRequest(bytes);
  if (!parsed.error.empty()) return Fail(parsed.error);
  const std::vector<std::string> missing = ResolveRequest(files, parsed.request);
  for (const std::string& message : missing) Fail(message);
  if (!missing.empty()) return kFailure;

  const std::vector<std::string> argv = DriverArguments(
      parsed.request, DriverCommand(std::getenv("CC"), SystemPrograms::DefaultCompilerDriver()));
  const ProgramOutcome outcome = programs.RunProgram(argv);
  switch (outcome.kind) {
    case ProgramOutcome::Kind::kExited:
      return outcome.code;
    case ProgramOutcome::Kind::kSignaled:
      // Ctrl-C needs no word; any other signal would pass unexplained.
      Fail(argv.front() + " was ended by signal " + std::to_string(outcome.code) + " (" +
           outcome.reason + ")");
      SystemPrograms::EndAs(outcome);
    case ProgramOutcome::Kind::kInterrupted:
      SystemPrograms::EndAs(outcome);
    case ProgramOutcome::Kind::kNotRun:
      break;
  }
  return Fail("cannot run " + argv.front() + ": " + outcome.reason);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') return Usage(stderr, kFailure);
  const std::string argument = argv[1];
  if (argument == "--help") return Usage(stdout, EXIT_SUCCESS);
  if (argument == "--version") {
    std::printf("velm-link %s\n", VELM_VERSION);
    return EXIT_SUCCESS;
  }
  if (argument.front() == '-') {
    Fail("unknown option " + argument);
    return Usage(stderr, kFailure);
  }
  // "@FILE" is the usual form; a plain FILE names the response file too.
  const std::string written = argument.front() == '@' ? argument.substr(1) : argument;
  if (written.empty()) return Fail("\"@\" names no response file");
  return Link(written);
}
