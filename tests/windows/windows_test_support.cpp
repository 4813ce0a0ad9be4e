/*
 * Builds file times, stamps them on files and finds the helper program; a failed time call throws
 * with the last Windows error, so a test stops at its broken set-up.
 */
#include "windows_test_support.h"

#include <stdexcept>

#include "platform/windows/wide_text.h"

namespace velm::windows_tests {

namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": error " + std::to_string(GetLastError()));
}

}  // namespace

FILETIME FileTimeOf(int year, int month, int day, int hour, int minute, int second,
                    int milliseconds) {
  SYSTEMTIME fields{};
  fields.wYear = static_cast<WORD>(year);
  fields.wMonth = static_cast<WORD>(month);
  fields.wDay = static_cast<WORD>(day);
  fields.wHour = static_cast<WORD>(hour);
  fields.wMinute = static_cast<WORD>(minute);
  fields.wSecond = static_cast<WORD>(second);
  fields.wMilliseconds = static_cast<WORD>(milliseconds);
  FILETIME when{};
  if (!SystemTimeToFileTime(&fields, &when)) Fail("SystemTimeToFileTime");
  return when;
}

void SetLastWriteTime(const std::string& path, const FILETIME& when) {
  // SetFileTime needs only the right to write attributes. Sharing everything lets the file be
  // stamped while others hold it open, and backup semantics let the path be a folder too.
  HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), FILE_WRITE_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail("open " + path);
  // The result is kept so that the handle is closed before Fail can throw.
  const bool set = SetFileTime(file, nullptr, nullptr, &when) != 0;
  CloseHandle(file);
  if (!set) Fail("SetFileTime " + path);
}

std::string HelperProgram() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
  // Keeps the last backslash: C:\t\a.exe has it at index 4, so 5 characters remain, C:\t\.
  path.resize(path.find_last_of(L'\\') + 1);
  return Utf8FromWide(path) + "velm_test_helper.exe";
}

}  // namespace velm::windows_tests
