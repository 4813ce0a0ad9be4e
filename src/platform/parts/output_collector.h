#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/captured_output.h"

namespace velm {

// Collects what a started command writes: up to kHeldBytes in memory, the
// rest in an unlinked temporary file made when it is first needed. Should
// no such file be had, or a write to it fail, the bytes stay in memory:
// they are never lost, and never reordered.
class OutputCollector {
 public:
  static constexpr std::size_t kHeldBytes = 64 * 1024;

  void Append(std::string_view bytes);
  CapturedOutput Take();

 private:
  std::string held_;
  std::shared_ptr<OutputSpill> spill_;
  std::uint64_t spilled_ = 0;
  bool spill_failed_ = false;
  std::string tail_;  // after the spilled bytes, once the spill failed
};

}  // namespace velm
