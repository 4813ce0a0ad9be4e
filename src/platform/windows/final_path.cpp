#include "platform/windows/final_path.h"

#include "platform/windows/path_parts.h"
#include "platform/windows/system_calls.h"

namespace velm {

namespace {

bool SamePathIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

std::wstring FinalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = system_calls.GetFinalPathNameByHandleW(handle, path.data(),
                                                                static_cast<DWORD>(path.size()), 0);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);
  }
}

bool ReachedByItsOwnName(HANDLE file, const std::wstring& path) {
  const std::wstring directory = DirectoryPart(path);
  HANDLE folder =
      system_calls.CreateFileW(directory.empty() ? L"." : directory.c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  std::wstring expected = FinalPath(folder);
  system_calls.CloseHandle(folder);
  if (expected.empty()) return false;
  if (expected.back() != L'\\') expected += L'\\';
  expected += path.substr(directory.size());
  return SamePathIgnoringCase(FinalPath(file), expected);
}

}  // namespace velm
