#pragma once

#include <optional>
#include <string>

#include "driver/main_flow.h"
#include "fake/fake_commands.h"
#include "fake/fake_console.h"
#include "fake/fake_files.h"
#include "fake/fake_side_threads.h"

namespace velm {

// A whole run on the fakes: its console, files, commands and clock, and the
// command tail and VELM_OPTIONS it is given.
struct FakeRun {
  explicit FakeRun(int screen_rows = 25) : console(screen_rows) {}
  FakeRun(const FakeRun&) = delete;
  FakeRun& operator=(const FakeRun&) = delete;

  // The run as the main flow takes it.
  Invocation Parts() {
    return Invocation{command_tail, velm_options, console, files, commands, clock, side_threads};
  }
  // Runs velm; its exit status.
  int Make() { return static_cast<int>(RunVelm(Parts())); }

  std::string command_tail;
  std::optional<std::string> velm_options;
  FakeConsole console;
  FakeFiles files;
  FakeCommands commands{&files};
  FakeClock clock;
  FakeSideThreads side_threads;
};

}  // namespace velm
