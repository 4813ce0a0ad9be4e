#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velm {

// The kind of system programs run on, for what differs in what a user sees
// and has: the compilers' names, how a shell writes a command and names a
// variable, where the manual is.
enum class SystemFamily { kPosix, kWindows };

struct ProgramOutcome {
  enum class Kind {
    kExited,       // code is the exit status
    kInterrupted,  // ended by Ctrl-C
    kSignaled,     // code is the signal that ended it
    kNotRun,       // code is the system's error number
  };
  ProgramOutcome(Kind kind = Kind::kExited, int code = 0, std::string reason = {})
      : kind(kind), code(code), reason(std::move(reason)) {}

  Kind kind;
  int code;
  std::string reason;  // kSignaled, kNotRun: what happened, as the system says it
};

// A file that hands a program its arguments; it is deleted when the object
// goes.
class ArgumentFile {
 public:
  virtual ~ArgumentFile() = default;
  virtual const std::string& Path() const = 0;
};

// Programs run as they are, beside the commands velm runs through the
// interpreter: what velm-link needs to run the C compiler driver.
class Programs {
 public:
  virtual ~Programs() = default;

  // The value of an environment variable; none when it is not set.
  virtual std::optional<std::string> EnvironmentValue(const std::string& name) = 0;

  // The program a name stands for: a name with a folder in it as it is,
  // when there is such an entry; otherwise the first program of that name in
  // a folder of PATH (on Windows also with .exe, .cmd or .bat appended, unless
  // the name ends in one of them). None when there is no such program.
  virtual std::optional<std::string> FindProgram(const std::string& name) = 0;

  // Why the arguments cannot be handed to the program at all, whatever their
  // length: on Windows cmd.exe runs a batch file, and it would act on some
  // characters of an argument. None when they can.
  virtual std::optional<std::string> RefusedArguments(const std::string& program,
                                                      const std::vector<std::string>& argv) = 0;

  // Whether the program can be given argv on one command line with room to
  // spare: a compiler driver passes its arguments on to the linker together
  // with its own, so an eighth of what the system takes is left to it.
  virtual bool FitsCommandLine(const std::string& program,
                               const std::vector<std::string>& argv) = 0;

  // Runs the program FindProgram found, argv[0] the name it was asked for,
  // with the environment and the standard streams inherited, and waits for
  // it. Ctrl-C and the quit key are the program's to act on meanwhile.
  virtual ProgramOutcome RunProgram(const std::string& program,
                                    const std::vector<std::string>& argv) = 0;

  // A new file in the temporary folder that holds the bytes and that only
  // this user may read, made without following a link; whatever ends the
  // process while it exists deletes it, where the system lets a process act
  // on its end. None when it cannot be made or written; failure then tells
  // the folder and the reason ("/tmp: No space left on device").
  virtual std::unique_ptr<ArgumentFile> CreateArgumentFile(std::string_view bytes,
                                                           std::string& failure) = 0;
};

}  // namespace velm
