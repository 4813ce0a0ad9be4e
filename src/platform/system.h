#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/commands.h"
#include "platform/console.h"
#include "platform/exit_status.h"
#include "platform/files.h"
#include "platform/side_threads.h"

namespace velm {

// A run on the operating system velm was built for: its parts, what it was
// given, and its end.
class System {
 public:
  // argv[1] on make the command tail (on Windows the command line itself
  // gives it).
  System(int argc, const char* const* argv);
  ~System();
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  Console& console();
  Files& files();
  Commands& commands();
  Clock& clock();
  SideThreads& side_threads();

  // The arguments after the program name, joined with single blanks.
  const std::string& CommandTail() const;
  // The value of an environment variable; none when it is not set.
  std::optional<std::string> Variable(const char* name) const;

  // Removes the response file if this run made one, writes what the
  // console holds back, and ends the process (kInterrupted: as Ctrl-C ends
  // one).
  [[noreturn]] void Exit(ExitStatus status);
  // The end of a run that something unexpected cut short (out of memory,
  // an exception): as a fatal stop ends it, every running command is ended
  // and waited for, tell shows why, the response file goes, and the exit
  // status is 1.
  [[noreturn]] void EndUnexpectedly(const std::function<void()>& tell);

 private:
  // What the run was given and its parts.
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velm
