/*
 * Gathers output until the next piece would pass 64 KiB, then writes.
 */
#include "platform/parts/stdout_buffer.h"

#include <cstddef>

namespace velm {

namespace {

constexpr std::size_t kFlushThreshold = 64 * 1024;

}  // namespace

void StdoutBuffer::Append(std::string_view bytes) {
  // With 60,000 bytes pending, a piece of 10,000 flushes those first.
  if (!pending_.empty() && pending_.size() + bytes.size() > kFlushThreshold) Flush();
  pending_.append(bytes);
  if (pending_.size() >= kFlushThreshold) Flush();
}

void StdoutBuffer::Flush() {
  if (pending_.empty()) return;
  out_.Write(pending_);
  pending_.clear();
}

}  // namespace velm
