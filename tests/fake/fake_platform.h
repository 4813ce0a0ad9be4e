#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fake/fake_screen.h"
#include "platform/platform.h"

namespace velm {

// Thrown by FakePlatform::Exit so a test gets control back at the end of a
// run and can check the status.
struct ExitCalled {
  int status;
};

// A directory entry held in memory.
struct FakeFile {
  std::string contents;
  FileStamp stamp = 0;
  bool is_directory = false;
  int attribute = kAttrArchive;
  // Opening for reading fails, as without permission.
  bool unreadable = false;
  // Reading fails from this offset on; a read that starts before it stops
  // there.
  std::optional<int> read_error_at;
  // The full modification time, which decides between equal stamps.
  FineTime fine_time = 0;
};

// What a command found when it started.
struct CommandRun {
  std::string command;
  // Every file as it stood, so a test sees the response file the linker got.
  std::map<std::string, FakeFile> files;
  // Whether the output file was still open.
  bool output_open = false;
  // Started beside others (StartCommand) rather than run and waited for.
  bool started = false;
  // How many started commands were running when this one started, itself
  // included.
  int running_at_start = 0;
};

// How a started command behaves: what it writes, how it ends, and how many
// waits come up empty before it finishes.
struct ScriptedCommand {
  std::string output;
  CommandOutcome outcome;
  int empty_waits = 0;
  // Has ended by the next look, one without waiting too, as a compile that
  // fails at once. One that could not be started or is too long always has.
  bool ends_at_once = false;
};

// The platform of the unit tests: a screen, keys, a clock, files in memory
// and scripted commands, each open for the test to set and inspect.
class FakePlatform : public Platform {
 public:
  explicit FakePlatform(int screen_rows = 25) : screen(screen_rows) {}

  // The MS-DOS packing of a local time. Each field keeps only the bits it
  // has room for; a year from 2044 on sets the top bit, so its stamp is
  // negative.
  static FileStamp MakeStamp(int year, int month, int day, int hour, int minute,
                             int second);
  void AddFile(const std::string& name, std::string contents, FileStamp stamp);
  void AddDirectory(const std::string& name, FileStamp stamp);

  std::vector<std::string> Commands() const;

  std::string CommandTail() override { return command_tail; }
  Ticks TickCount() override;

  void WritePlain(std::string_view bytes) override;
  void ClearScreen() override;
  void ScreenWrite(int row, int column, int attribute, std::string_view text) override;
  void SetCursor(int row, int column) override;
  void WriteAtCursor(std::string_view text, int attribute) override;
  int KeyPoll() override;

  FoundEntry FindEntry(const std::string& name, int attributeMask) override;
  bool OpenInputFile(const std::string& name) override;
  int ReadInput(char* buffer, int count) override;
  WholeFile ReadWholeFile(const std::string& name) override;
  bool CreateOutputFile(const std::string& name) override;
  bool WriteOutput(std::string_view bytes) override;
  bool CloseAllFiles() override;
  void RemoveOutputFile(const std::string& name) override;

  CommandOutcome RunCommand(const std::string& command) override;
  CommandId StartCommand(const std::string& command) override;
  std::optional<FinishedCommand> WaitForCommand(int timeout_ms) override;
  void InterruptCommands() override { ++interrupts_passed; }
  bool InterruptReceived() override { return interrupt_received; }
  int ProcessorCount() override { return processors; }
  std::string InterpreterName() override { return interpreter_name; }

  [[noreturn]] void Exit(ExitStatus status) override;

  // Console. Without plain_mode the screen operations act on the screen;
  // with it the fake is a console that is not a terminal: ClearScreen,
  // ScreenWrite and SetCursor do nothing and WriteAtCursor is plain output.
  FakeScreen screen;
  bool plain_mode = false;
  // Every byte of plain output: standard output, byte for byte.
  std::string plain_output;
  // Plain output and WriteAtCursor text in the order written: what a console
  // without a screen would show.
  std::string console_output;

  std::string command_tail;
  std::deque<int> keys;
  // TickCount takes the next value of tick_sequence while there is one and
  // returns ticks, so the last value stays.
  Ticks ticks = 0;
  std::deque<Ticks> tick_sequence;

  std::map<std::string, FakeFile> files;
  // Every name FindEntry was asked for, in order.
  std::vector<std::string> lookups;
  int read_calls = 0;
  // Names CreateOutputFile refuses, as a symbolic link or a device.
  std::set<std::string> refuse_create;
  // Writes to these names fail once the file would grow past the given
  // size; the bytes that fit are kept, as on a full disk.
  std::map<std::string, std::size_t> write_capacity;
  // Closing these names fails.
  std::set<std::string> failing_close;
  // The stamp a created or emptied file gets.
  FileStamp new_file_stamp = MakeStamp(1980, 1, 1, 0, 0, 0);
  // Every file RemoveOutputFile removed. Like the real platforms it removes
  // nothing but the output file this run created, and that only once.
  std::vector<std::string> deletions;

  // Every command run or started, in order.
  std::vector<CommandRun> runs;
  // The outcome of each command RunCommand runs, in turn; exited with 0
  // once empty.
  std::deque<CommandOutcome> outcomes;
  // How each started command behaves, in the order they are started;
  // exited with 0 and no output once empty.
  std::deque<ScriptedCommand> started_scripts;
  // The order in which started commands finish, as indices into the order
  // they were started (from 0). WaitForCommand delivers the first of them
  // that is running; running commands the list does not name finish after
  // those, in the order they started. Commands that end at once come before
  // all of them, in the order they started, and are the only ones a wait of
  // 0 ms finds.
  std::vector<int> finish_order;
  // Every WaitForCommand's time limit, in order.
  std::vector<int> wait_timeouts;
  int interrupts_passed = 0;
  bool interrupt_received = false;
  int processors = 4;
  // Runs when a command is run or started, after it is recorded: its effect
  // on files or output, as a compiler's.
  std::function<void(const std::string& command)> on_command;
  std::string interpreter_name = "/bin/sh";

 private:
  struct StartedCommand {
    int start_index;
    ScriptedCommand script;
  };

  FinishedCommand Deliver(std::vector<StartedCommand>::iterator command);

  std::optional<std::string> input_name_;
  std::int64_t input_position_ = 0;
  std::optional<std::string> output_name_;
  std::optional<std::string> created_output_;
  std::vector<StartedCommand> running_;
  int started_count_ = 0;
};

}  // namespace velm
