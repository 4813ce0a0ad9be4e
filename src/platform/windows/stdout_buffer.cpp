/*
 * Gathers output in one string and passes it on in few system calls, as UTF-16 through
 * WriteConsoleW for a console and as unchanged bytes through WriteFile otherwise. Append decides
 * when the string is full enough to go out, and Flush empties it however much of the write
 * succeeded.
 */
#include "platform/windows/stdout_buffer.h"

#include <algorithm>

#include "platform/windows/wide_text.h"

namespace velm {

namespace {

constexpr std::size_t kFlushThreshold = 64 * 1024;
// Older consoles take no more than about 64 KiB in one call.
constexpr std::size_t kConsoleChunk = 8192;

void WriteToConsole(HANDLE console, const std::wstring& text) {
  for (std::size_t done = 0; done < text.size();) {
    const DWORD chunk = static_cast<DWORD>(std::min(text.size() - done, kConsoleChunk));
    DWORD written = 0;
    // A call that succeeds but writes nothing also ends the loop, which would otherwise never
    // advance.
    if (!WriteConsoleW(console, text.data() + done, chunk, &written, nullptr) || written == 0) {
      return;
    }
    done += written;
  }
}

void WriteBytes(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return;
    bytes.remove_prefix(written);
  }
}

}  // namespace

void StdoutBuffer::Append(std::string_view bytes) {
  // Flushing first keeps the new piece whole: with 60000 bytes pending and 10000 arriving, the sum
  // passes 65536, so the 60000 go out and the 10000 wait.
  if (!pending_.empty() && pending_.size() + bytes.size() > kFlushThreshold) Flush();
  pending_.append(bytes);
  if (pending_.size() >= kFlushThreshold) Flush();
}

void StdoutBuffer::Flush() {
  if (pending_.empty()) return;
  if (console_) {
    WriteToConsole(handle_, WideFromUtf8(pending_));
  } else {
    WriteBytes(handle_, pending_);
  }
  pending_.clear();
}

}  // namespace velm
