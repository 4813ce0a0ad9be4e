#include "platform/parts/file_replacement.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

#include "platform/parts/write_refusals.h"
#include "platform/windows/error_text.h"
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

// 0, or the error of the write that failed.
DWORD WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!systemCalls.WriteFile(file, bytes.data(), want, &written, nullptr)) return GetLastError();
    if (written == 0) return ERROR_WRITE_FAULT;
    bytes.remove_prefix(written);
  }
  return 0;
}

}  // namespace

FileWrite ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  const std::wstring wide = WideFromUtf8(path);
  const DWORD attributes = systemCalls.GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return FileWrite::Failed(kIsSymbolicLink);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileWrite::Failed(kIsNotRegularFile);
  }
  const std::wstring temporary = TemporaryName(wide);
  HANDLE file = systemCalls.CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FileWrite::Failed(SystemErrorText(GetLastError()));
  DWORD error = WriteAll(file, bytes);
  if (!systemCalls.CloseHandle(file) && error == 0) error = GetLastError();
  if (error == 0 &&
      !systemCalls.MoveFileExW(temporary.c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    error = GetLastError();
  }
  if (error == 0) return {};
  systemCalls.DeleteFileW(temporary.c_str());
  return FileWrite::Failed(SystemErrorText(error));
}

}  // namespace velm
