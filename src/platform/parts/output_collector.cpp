/*
 * Routes a command's output through three stores in order: held_, then the spill, then tail_.
 * Bytes move on to the next store only when the one before takes no more, and never go back, so
 * Take can join the three in the order the bytes came.
 */
#include "platform/parts/output_collector.h"

#include <algorithm>
#include <utility>

#include "platform/parts/spill_file.h"

namespace velm {

void OutputCollector::Append(std::string_view bytes) {
  if (bytes.empty()) return;
  if (spilled_ == 0 && !spill_failed_) {
    const std::size_t room = kHeldBytes - std::min(held_.size(), kHeldBytes);
    const std::size_t taken = std::min(room, bytes.size());
    held_.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    // Take needs this to know whether its left-out line must first end an unfinished one.
    if (!held_.empty()) last_kept_ = held_.back();
    if (bytes.empty()) return;
  }
  if (!spill_failed_) {
    if (!spill_) {
      spill_ = SpillFile::Create();
      spill_failed_ = !spill_;
    }
    if (spill_) {
      const std::size_t kept = spill_->Write(bytes);
      spilled_ += kept;
      if (kept > 0) last_kept_ = bytes[kept - 1];
      bytes.remove_prefix(kept);
      if (bytes.empty()) return;
      // A short write ends spilling for good: a later byte in the spill would come before those
      // now in tail_.
      spill_failed_ = true;
    }
  }
  KeepLast(bytes);
}

void OutputCollector::KeepLast(std::string_view bytes) {
  if (bytes.size() >= kHeldBytes) {
    // With 10 bytes in tail_ and 70,000 new ones, 4,474 are dropped: 10 + 70,000 - 65,536.
    left_out_ += tail_.size() + bytes.size() - kHeldBytes;
    tail_.assign(bytes.substr(bytes.size() - kHeldBytes));
    return;
  }
  tail_.append(bytes);
  // Cut back now and then, not at every append: each byte is moved about
  // once.
  if (tail_.size() >= 2 * kHeldBytes) {
    left_out_ += tail_.size() - kHeldBytes;
    tail_.erase(0, tail_.size() - kHeldBytes);
  }
}

CapturedOutput OutputCollector::Take() {
  if (tail_.size() > kHeldBytes) {
    left_out_ += tail_.size() - kHeldBytes;
    tail_.erase(0, tail_.size() - kHeldBytes);
  }
  std::string tail = std::move(tail_);
  if (left_out_ > 0) {
    // On a line of its own between what was kept before and after.
    std::string line = last_kept_ == '\n' ? "" : "\r\n";
    line += "[velm: " + std::to_string(left_out_) + " bytes left out: no room to keep them]\r\n";
    tail.insert(0, line);
  }
  CapturedOutput output(std::move(held_), std::move(spill_), spilled_, std::move(tail));
  *this = OutputCollector();
  return output;
}

}  // namespace velm
