#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velm {

// High word: packed date, low word: packed time. 0 means "no stamp".
using FileStamp = std::int32_t;
using Ticks = std::int32_t;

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
};

struct CommandOutcome {
  enum class Kind { kExited, kSignaled, kCouldNotStart };
  Kind kind = Kind::kExited;
  int code = 0;  // the exit status, or the signal number
};

// Everything velm asks of the operating system and the screen. The POSIX
// implementation is the only code that makes system calls; tests use a fake.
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

  // Files.
  virtual FoundEntry FindEntry(const std::string& name, int attributeMask) = 0;
  // The one input file: opened read-only at position 0.
  virtual bool OpenInputFile(const std::string& name) = 0;
  // Up to count bytes from the read position, which moves past them; 0 at
  // the end of the file, -1 on a read error.
  virtual int ReadInput(char* buffer, int count) = 0;
  // The one output file, created or emptied; never through a symbolic link
  // and never anything but a regular file.
  virtual bool CreateOutputFile(const std::string& name) = 0;
  virtual bool WriteOutput(std::string_view bytes) = 0;
  // Closes the input and the output file; false when a close failed.
  virtual bool CloseAllFiles() = 0;
  virtual void DeleteFile(const std::string& name) = 0;

  // Runs the command through the command interpreter and waits for it.
  virtual CommandOutcome RunCommand(const std::string& command) = 0;
  // The name of the interpreter RunCommand uses, as messages show it.
  virtual std::string InterpreterName() = 0;

  // Flushes output and ends the run.
  [[noreturn]] virtual void Exit(int status) = 0;
};

}  // namespace velm
