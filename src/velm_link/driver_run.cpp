/*
 * Carries a link request from the choice of driver to a finished run, and turns each way it can
 * end into an outcome and messages. The steps build on each other: the driver found supplies the
 * first words of the argument vector, and that vector is checked for refusal, then for length,
 * before anything runs. Programs does the lookups, the checks and the run. The vector stays
 * unchanged throughout, so the closing message can show the full command even after a response
 * file was used.
 */
#include "velm_link/driver_run.h"

#include <memory>
#include <optional>

#include "velm_link/argument_file_text.h"
#include "velm_link/command_text.h"
#include "velm_link/driver_argv.h"

namespace velm::link {

namespace {

// The two are kept apart so that argv[0] and the messages show the name as it was asked for, while
// the run is given the program found.
struct FoundDriver {
  std::vector<std::string> command;  // the driver as asked for, and its first arguments
  std::string program;               // where FindProgram found it
};

std::optional<FoundDriver> FindDriver(Programs& programs, const CompilerChoice& choice,
                                      const std::optional<std::string>& value) {
  // The variable's first word is the program, the words after it its first
  // arguments.
  const std::vector<std::string> named = CommandWords(value.value_or(""));
  // A variable that names a program replaces the fallback list: if that program is not found, no
  // other driver is tried.
  const std::vector<std::string> tried =
      named.empty() ? choice.drivers : std::vector<std::string>{named.front()};
  for (const std::string& name : tried) {
    if (std::optional<std::string> program = programs.FindProgram(name)) {
      // The name serves only when the variable has no words. CC="ccache gcc" gives the command
      // {ccache, gcc} though only ccache was looked up; an unset CC gives {cc}.
      return FoundDriver{DriverCommand(value ? value->c_str() : nullptr, name),
                         std::move(*program)};
    }
  }
  return std::nullopt;
}

ProgramOutcome NotRun() { return {ProgramOutcome::Kind::kNotRun}; }

// The arguments after the driver's own words go in a response file, which
// the driver reads while it runs. None when the file cannot be written; the
// message says why.
std::optional<ProgramOutcome> RunWithArgumentFile(Programs& programs, const FoundDriver& driver,
                                                  const std::vector<std::string>& argv,
                                                  std::vector<std::string>& messages) {
  // DriverArguments starts argv with a copy of driver.command, so this size is the index of the
  // first argument to move into the file: 2 for "ccache gcc".
  const auto own_words = static_cast<std::ptrdiff_t>(driver.command.size());
  std::string failure;
  // This pointer has to stay alive until RunProgram has returned, as the command refers to the
  // file by its path.
  const std::unique_ptr<ArgumentFile> file = programs.CreateArgumentFile(
      ArgumentFileText({argv.begin() + own_words, argv.end()}), failure);
  if (file == nullptr) {
    messages.push_back("cannot write a response file in " + failure);
    return std::nullopt;
  }
  std::vector<std::string> command = driver.command;
  command.push_back("@" + file->Path());
  return programs.RunProgram(driver.program, command);
}

}  // namespace

DriverRun RunDriver(Programs& programs, SystemFamily family, const CompilerChoice& choice,
                    const LinkRequest& request) {
  DriverRun run;
  const std::optional<std::string> value = programs.EnvironmentValue(choice.variable);
  const std::optional<FoundDriver> driver = FindDriver(programs, choice, value);
  if (!driver) {
    run.outcome = NotRun();
    run.messages.push_back("cannot find " + NotFoundText(choice, family, value));
    return run;
  }
  const std::vector<std::string> argv = DriverArguments(request, driver->command);
  // There is always a first word, since a driver's command holds at least one. The reference stays
  // good because argv is const and lives to the end of the function.
  const std::string& name = argv.front();
  // Asked about the full vector before the length is considered, so a refusal also covers
  // arguments that would have gone into a response file.
  if (std::optional<std::string> refusal = programs.RefusedArguments(driver->program, argv)) {
    run.outcome = NotRun();
    run.messages.push_back("cannot run " + name + ": " + *refusal);
    return run;
  }
  if (programs.FitsCommandLine(driver->program, argv)) {
    run.outcome = programs.RunProgram(driver->program, argv);
  } else {
    std::optional<ProgramOutcome> outcome =
        RunWithArgumentFile(programs, *driver, argv, run.messages);
    // RunWithArgumentFile has already added its message, so only the outcome is left to set.
    if (!outcome) {
      run.outcome = NotRun();
      return run;
    }
    run.outcome = std::move(*outcome);
  }
  // The cases that break go on to the command message below. A status other than 0 adds no message
  // of its own before it, while a driver that could not be run gets its reason and no command.
  switch (run.outcome.kind) {
    case ProgramOutcome::Kind::kExited:
      if (run.outcome.code == 0) return run;
      break;
    case ProgramOutcome::Kind::kSignaled:
      run.messages.push_back(name + " was ended by signal " + std::to_string(run.outcome.code) +
                             " (" + run.outcome.reason + ")");
      break;
    case ProgramOutcome::Kind::kInterrupted:
      // Ctrl-C needs no word.
      return run;
    case ProgramOutcome::Kind::kNotRun:
      run.messages.push_back("cannot run " + name + ": " + run.outcome.reason);
      return run;
  }
  run.messages.push_back("command was: " + CommandText(argv, family));
  return run;
}

}  // namespace velm::link
