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
// no such file be had, or the file take no more, only the last kHeldBytes
// of the rest are kept, in memory, after one line that says how many bytes
// between were left out: memory stays bounded whatever a command writes,
// and what is kept is never reordered.
class OutputCollector {
 public:
  static constexpr std::size_t kHeldBytes = 64 * 1024;

  void Append(std::string_view bytes);
  CapturedOutput Take();

 private:
  // Keeps the bytes as the last ones seen, dropping what falls out of the
  // last kHeldBytes.
  void KeepLast(std::string_view bytes);

  std::string held_;
  std::shared_ptr<OutputSpill> spill_;
  std::uint64_t spilled_ = 0;
  bool spill_failed_ = false;
  // Once the spill failed: the last bytes seen (at most twice kHeldBytes
  // until Take cuts them to kHeldBytes), and how many before them were
  // dropped.
  std::string tail_;
  std::uint64_t left_out_ = 0;
  char last_kept_ = '\n';  // the last byte before the tail, in memory or spilled
};

}  // namespace velm
