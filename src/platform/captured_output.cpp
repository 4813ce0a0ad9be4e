/*
 * Hands captured bytes back in the order held, spill, tail. CopyOut sets that order, and Text
 * joins its pieces.
 */
#include "platform/captured_output.h"

#include <algorithm>
#include <memory>

namespace velm {

namespace {

constexpr std::size_t kPieceSize = 64 * 1024;

}  // namespace

void CapturedOutput::CopyOut(const std::function<void(std::string_view piece)>& take) const {
  if (!held_.empty()) take(held_);
  if (spill_ && spilled_ > 0) CopySpill(take);
  if (!tail_.empty()) take(tail_);
}

void CapturedOutput::CopySpill(const std::function<void(std::string_view piece)>& take) const {
  const auto buffer = std::make_unique_for_overwrite<char[]>(kPieceSize);
  for (std::uint64_t offset = 0; offset < spilled_;) {
    // For 150000 spilled bytes, full reads ask for 65536, 65536 and 18928.
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, spilled_ - offset));
    const std::int64_t got = spill_->ReadAt(offset, buffer.get(), wanted);
    // A spill that cannot be read back loses the rest, not the run.
    if (got <= 0) return;
    // The next read overwrites this buffer, so the callee must use or copy the piece before
    // returning.
    take(std::string_view(buffer.get(), static_cast<std::size_t>(got)));
    // Advances by what came, so a short read resumes where it ended.
    offset += static_cast<std::uint64_t>(got);
  }
}

std::string CapturedOutput::Text() const {
  std::string text;
  CopyOut([&text](std::string_view piece) { text.append(piece); });
  return text;
}

void CapturedOutput::Clear() {
  // Swapping with an empty string releases the memory; clear() may keep the capacity.
  std::string().swap(held_);
  spill_.reset();
  spilled_ = 0;
  std::string().swap(tail_);
}

}  // namespace velm
