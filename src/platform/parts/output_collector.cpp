#include "platform/parts/output_collector.h"

#include <algorithm>
#include <utility>

#include "platform/parts/spill_file.h"

namespace velm {

void OutputCollector::Append(std::string_view bytes) {
  if (spilled_ == 0 && tail_.empty()) {
    const std::size_t room = kHeldBytes - std::min(held_.size(), kHeldBytes);
    const std::size_t taken = std::min(room, bytes.size());
    held_.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    if (bytes.empty()) return;
  }
  if (tail_.empty()) {
    if (!spill_ && !spill_failed_) {
      spill_ = SpillFile::Create();
      spill_failed_ = !spill_;
    }
    if (spill_) {
      const std::size_t kept = spill_->Write(bytes);
      spilled_ += kept;
      bytes.remove_prefix(kept);
      if (bytes.empty()) return;
      spill_failed_ = true;
    }
  }
  tail_.append(bytes);
}

CapturedOutput OutputCollector::Take() {
  CapturedOutput output(std::move(held_), std::move(spill_), spilled_, std::move(tail_));
  *this = OutputCollector();
  return output;
}

}  // namespace velm
