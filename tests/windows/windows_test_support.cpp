#include "windows_test_support.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/windows/wide_text.h"

namespace velm::windows_tests {

namespace {

std::filesystem::path PathOf(const std::string& utf8) { return WideFromUtf8(utf8); }

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": error " + std::to_string(GetLastError()));
}

}  // namespace

TempFolder::TempFolder() {
  static std::atomic<int> made{0};
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate =
        base /
        ("velm-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(made++));
    if (std::filesystem::create_directory(candidate)) {
      path_ = Utf8FromWide(candidate.wstring());
      return;
    }
  }
  throw std::runtime_error("no fresh temporary folder");
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(PathOf(path_), ignored);
}

std::string TempFolder::Path(std::string_view relative) const {
  return path_ + "\\" + std::string(relative);
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void MakeFolder(const std::string& path) {
  if (!CreateDirectoryW(WideFromUtf8(path).c_str(), nullptr)) Fail("mkdir " + path);
}

bool EntryExists(const std::string& path) {
  return GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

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
  HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), FILE_WRITE_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail("open " + path);
  const bool set = SetFileTime(file, nullptr, nullptr, &when) != 0;
  CloseHandle(file);
  if (!set) Fail("SetFileTime " + path);
}

std::string HelperProgram() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
  path.resize(path.find_last_of(L'\\') + 1);
  return Utf8FromWide(path) + "velm_test_helper.exe";
}

}  // namespace velm::windows_tests
