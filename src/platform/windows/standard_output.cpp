#include "platform/standard_output.h"

#include <windows.h>

#include <algorithm>

#include "platform/windows/system_calls.h"
#include "platform/windows/wide_text.h"

namespace velm {

namespace {

// Older consoles take no more than about 64 KiB in one call.
constexpr std::size_t kConsoleChunk = 8192;

void WriteToConsole(HANDLE console, const std::wstring& text) {
  for (std::size_t done = 0; done < text.size();) {
    const DWORD chunk = static_cast<DWORD>(std::min(text.size() - done, kConsoleChunk));
    DWORD written = 0;
    if (!systemCalls.WriteConsoleW(console, text.data() + done, chunk, &written, nullptr) || written == 0) {
      return;
    }
    done += written;
  }
}

void WriteToFile(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!systemCalls.WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return;
    bytes.remove_prefix(written);
  }
}

}  // namespace

void WriteStandardOutput(std::string_view bytes) {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (systemCalls.GetConsoleMode(handle, &mode)) {
    WriteToConsole(handle, WideFromUtf8(bytes));
  } else {
    WriteToFile(handle, bytes);
  }
}

}  // namespace velm
