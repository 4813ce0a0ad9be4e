#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velm {

// The file in the current folder that names the interpreter processes of
// the commands a run has going: a run that SIGKILL ended leaves its
// commands running, and the next run waits for them before it decides
// anything (their objects are still being written). Each record takes a
// slot of its own, written as a command starts and blanked as it ends, so
// the file is never written whole.
inline constexpr const char* kRunningCommandsFile = ".velm_running";

// A command's interpreter process, and when it started as its system counts
// it (0: unknown), which tells it from a later process of the same id.
struct RunningRecord {
  std::uint64_t process = 0;
  std::uint64_t start = 0;
  bool operator==(const RunningRecord&) const = default;
};

// Every record, free slots included, is this long: two numbers of 20 digits
// at most, a blank between them and a line feed after.
inline constexpr std::size_t kRunningRecordSize = 42;

// A file of more than this is no file of velm's: 512 commands at most run
// at once.
inline constexpr std::size_t kLargestRunningCommandsFile = 64 * 1024;

// The record's text, kRunningRecordSize bytes; a free slot is blanks and a
// line feed.
std::string RunningRecordText(const RunningRecord& record);
std::string FreeRunningSlotText();

// The records of the file's bytes, free slots and anything unreadable
// passed over.
std::vector<RunningRecord> ParseRunningRecords(std::string_view bytes);

}  // namespace velm
