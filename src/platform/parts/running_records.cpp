/*
 * Converts running-command records to fixed-width text and back, so that one slot can be
 * overwritten without moving the others. The parser checks each 42-byte slot by itself, so a
 * damaged one costs only its own record.
 */
#include "platform/parts/running_records.h"

#include <charconv>

namespace velm {

namespace {

constexpr std::size_t kNumberWidth = 20;

// The number right-aligned in its field of kNumberWidth.
std::string Field(std::uint64_t number) {
  const std::string digits = std::to_string(number);
  // The longest 64-bit number has 20 digits, so the subtraction never goes below zero; 1234 gets
  // 16 blanks.
  return std::string(kNumberWidth - digits.size(), ' ') + digits;
}

bool ParseField(std::string_view field, std::uint64_t& number) {
  const std::size_t start = field.find_first_not_of(' ');
  // A free slot ends here: its fields are all blanks.
  if (start == std::string_view::npos) return false;
  field.remove_prefix(start);
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), number);
  return error == std::errc() && end == field.data() + field.size();
}

}  // namespace

std::string RunningRecordText(const RunningRecord& record) {
  return Field(record.process) + " " + Field(record.start) + "\n";
}

std::string FreeRunningSlotText() { return std::string(kRunningRecordSize - 1, ' ') + "\n"; }

std::vector<RunningRecord> ParseRunningRecords(std::string_view bytes) {
  std::vector<RunningRecord> records;
  // A last slot cut short, under 42 bytes, is ignored.
  for (; bytes.size() >= kRunningRecordSize; bytes.remove_prefix(kRunningRecordSize)) {
    const std::string_view slot = bytes.substr(0, kRunningRecordSize);
    RunningRecord record;
    if (slot.back() != '\n' || slot[kNumberWidth] != ' ' ||
        !ParseField(slot.substr(0, kNumberWidth), record.process) ||
        !ParseField(slot.substr(kNumberWidth + 1, kNumberWidth), record.start) ||
        record.process == 0) {
      continue;
    }
    records.push_back(record);
  }
  return records;
}

}  // namespace velm
