#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/exit_status.h"

namespace velm {

// High word: packed date, low word: packed time. 0 means "no stamp".
using FileStamp = std::int32_t;
using Ticks = std::int32_t;
// A modification time finer than a FileStamp, comparable with every other
// one the same platform delivers: it only decides between equal stamps.
using FineTime = std::int64_t;

// Directory-entry attribute bits.
inline constexpr int kAttrReadOnly = 0x01;
inline constexpr int kAttrHidden = 0x02;
inline constexpr int kAttrSystem = 0x04;
inline constexpr int kAttrDirectory = 0x10;
inline constexpr int kAttrArchive = 0x20;

struct FoundEntry {
  bool found = false;
  std::uint8_t attribute = 0;
  std::uint16_t time = 0;  // packed: hours << 11 | minutes << 5 | seconds / 2
  std::uint16_t date = 0;  // packed: (year - 1980) << 9 | month << 5 | day
  std::uint32_t size = 0;
  FineTime fine_time = 0;  // the full modification time
};

// A file read whole by name.
struct WholeFile {
  enum class Status {
    kRead,        // bytes holds the whole file
    kMissing,     // no entry of that name
    kNotRegular,  // a directory, FIFO, device or socket: never opened
    kUnreadable,  // a regular file that could not be opened or read
  };
  Status status = Status::kMissing;
  std::string bytes;
  int error = 0;  // why it was not read: the system's error number, for messages
};

struct CommandOutcome {
  enum class Kind {
    kExited,         // code is the exit status
    kInterrupted,    // ended by Ctrl-C, as the platform tells it
    kSignaled,       // code is the signal that ended it
    kCouldNotStart,  // the interpreter could not be started
    kTooLong,        // longer than the system passes to a program: not started
  };
  Kind kind = Kind::kExited;
  int code = 0;

  bool Succeeded() const { return kind == Kind::kExited && code == 0; }
};

// A started command, told apart from the others running.
using CommandId = int;

// A started command that has ended, with everything it wrote.
struct FinishedCommand {
  CommandId id = 0;
  CommandOutcome outcome;
  std::string output;  // standard output and standard error, in the order written
};

// Everything velm asks of the operating system and the screen. The POSIX and
// Windows implementations are the only code that makes system calls; tests
// use a fake.
class Platform {
 public:
  virtual ~Platform() = default;

  // The arguments after the program name, joined with single blanks.
  virtual std::string CommandTail() = 0;
  // About 18.2 ticks a second; wraps as a signed 32-bit count.
  virtual Ticks TickCount() = 0;

  // Console. Plain output goes to standard output byte for byte; the screen
  // operations act on the cells of an 80-column screen (rows and columns
  // from 1) and do nothing when there is no screen.
  virtual void WritePlain(std::string_view bytes) = 0;
  virtual void ClearScreen() = 0;
  virtual void ScreenWrite(int row, int column, int attribute,
                           std::string_view text) = 0;
  virtual void SetCursor(int row, int column) = 0;
  // Puts the text at the cursor in the attribute and leaves the cursor right
  // behind it; without a screen it is plain output.
  virtual void WriteAtCursor(std::string_view text, int attribute) = 0;
  // 0 when no key waits; 27 for Escape; a negative value for a cursor or
  // function key; otherwise the character code.
  virtual int KeyPoll() = 0;

  // Files. Names are resolved as the file system of the platform wants it,
  // with a fallback that ignores the letter case of A to Z.
  virtual FoundEntry FindEntry(const std::string& name, int attributeMask) = 0;
  // The one input file (the script): opened read-only at position 0, and
  // only when it is a regular file.
  virtual bool OpenInputFile(const std::string& name) = 0;
  // Up to count bytes from the read position, which moves past them; 0 at
  // the end of the file, -1 on a read error.
  virtual int ReadInput(char* buffer, int count) = 0;
  // Any file, read whole; one that is not a regular file is never opened.
  virtual WholeFile ReadWholeFile(const std::string& name) = 0;
  // The one output file, created or emptied; never through a symbolic link,
  // never anything but a regular file, never a file another run holds, and
  // never the input file.
  virtual bool CreateOutputFile(const std::string& name) = 0;
  virtual bool WriteOutput(std::string_view bytes) = 0;
  // Closes the input and the output file; false when a close, or a write
  // held back until it, failed.
  virtual bool CloseAllFiles() = 0;
  // Removes the output file this run created under that name, and only
  // that: an entry velm did not create, or that has since been replaced,
  // is left alone.
  virtual void RemoveOutputFile(const std::string& name) = 0;

  // Runs the command through the command interpreter with velm's standard
  // streams and waits for it.
  virtual CommandOutcome RunCommand(const std::string& command) = 0;
  // Starts the command through the command interpreter with its standard
  // output and standard error captured through one pipe and standard input
  // empty, and returns at once. A command that cannot be started is
  // delivered by WaitForCommand like any other, with its outcome.
  virtual CommandId StartCommand(const std::string& command) = 0;
  // Waits up to timeout_ms milliseconds for the next started command to
  // finish; nothing when none finished in that time or none is running.
  virtual std::optional<FinishedCommand> WaitForCommand(int timeout_ms) = 0;
  // Passes Ctrl-C to every started command still running.
  virtual void InterruptCommands() = 0;
  // Whether Ctrl-C has reached velm itself since the first started command;
  // the platform has passed it to the started commands already.
  virtual bool InterruptReceived() = 0;
  // How many commands the machine can run at once.
  virtual int ProcessorCount() = 0;
  // The name of the interpreter commands run through, as messages show it.
  virtual std::string InterpreterName() = 0;

  // Flushes output and ends the run.
  [[noreturn]] virtual void Exit(ExitStatus status) = 0;
};

}  // namespace velm
