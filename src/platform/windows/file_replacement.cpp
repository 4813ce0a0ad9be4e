#include "platform/parts/file_replacement.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

#include "platform/windows/path_parts.h"
#include "platform/windows/system_calls.h"
#include "platform/windows/wide_text.h"

namespace velm {

namespace {

// A name of its own beside path, for the new file: ".NAME.velm-PID-N".
std::wstring TemporaryName(const std::wstring& path) {
  static std::atomic<int> counter{0};
  const std::wstring directory = DirectoryPart(path);
  return directory + L"." + path.substr(directory.size()) + L".velm-" +
         std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!systemCalls.WriteFile(file, bytes.data(), want, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  const std::wstring wide = WideFromUtf8(path);
  const DWORD attributes = systemCalls.GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return false;
  }
  const std::wstring temporary = TemporaryName(wide);
  HANDLE file = systemCalls.CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool written = WriteAll(file, bytes);
  const bool closed = systemCalls.CloseHandle(file) != 0;
  const bool replaced =
      written && closed &&
      systemCalls.MoveFileExW(temporary.c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING);
  if (!replaced) systemCalls.DeleteFileW(temporary.c_str());
  return replaced;
}

}  // namespace velm
