#include "platform/parts/standard_output.h"

#include <windows.h>

#include <algorithm>

#include "platform/windows/error_text.h"
#include "platform/windows/system_calls.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/write_all.h"

namespace velm {

namespace {

// Older consoles take no more than about 64 KiB in one call.
constexpr std::size_t kConsoleChunk = 8192;

// The error code of a write that failed, 0 when every character went.
DWORD WriteToConsole(HANDLE console, const std::wstring& text) {
  for (std::size_t done = 0; done < text.size();) {
    const DWORD chunk = static_cast<DWORD>(std::min(text.size() - done, kConsoleChunk));
    DWORD written = 0;
    if (!system_calls.WriteConsoleW(console, text.data() + done, chunk, &written, nullptr)) {
      return GetLastError();
    }
    if (written == 0) return ERROR_WRITE_FAULT;
    done += written;
  }
  return 0;
}

// A pipe whose reader has gone away.
bool ReaderGone(DWORD error) { return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE; }

}  // namespace

void StandardOutput::Write(std::string_view bytes) {
  HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  const DWORD failure = system_calls.GetConsoleMode(handle, &mode)
                            ? WriteToConsole(handle, WideFromUtf8(bytes))
                            : WriteAll(handle, bytes);
  if (failure != 0 && !ReaderGone(failure) && !failure_) failure_ = SystemErrorText(failure);
}

void WriteStandardError(std::string_view bytes) { WriteAll(GetStdHandle(STD_ERROR_HANDLE), bytes); }

}  // namespace velm
