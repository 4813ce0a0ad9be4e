#include "platform/parts/argument_file.h"

#include <windows.h>

#include <mutex>
#include <random>

#include "platform/windows/error_text.h"
#include "platform/windows/system_calls.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/write_all.h"

namespace velm {

namespace {

// Each name is drawn at random: one taken already, by chance or planted,
// costs another draw, and a few draws always find a free one.
constexpr int kCreateAttempts = 16;

// The file while it exists. Process-wide, not the argument file's own: the
// console event handler deletes it, on a thread of its own, so every change
// happens under the lock.
struct ArmedFile {
  std::mutex lock;
  std::wstring path;  // empty: none
  HANDLE writing = INVALID_HANDLE_VALUE;
};

ArmedFile& Armed() {
  static ArmedFile armed;
  return armed;
}

void CloseIfOpen(HANDLE& handle) {
  if (handle != INVALID_HANDLE_VALUE) system_calls.CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
}

// Call under the lock.
void RemoveArmed(ArmedFile& armed) {
  CloseIfOpen(armed.writing);
  if (!armed.path.empty()) system_calls.DeleteFileW(armed.path.c_str());
  armed.path.clear();
}

// Called for an event that reaches this process when no program it waits
// for takes it (see RunProgram): the event ends the process.
BOOL WINAPI RemoveOnConsoleEvent(DWORD) {
  ArmedFile& armed = Armed();
  std::lock_guard<std::mutex> held(armed.lock);
  RemoveArmed(armed);
  // The next handler, the system's, ends the process as the event does.
  return FALSE;
}

// The temporary folder without its closing backslash.
std::wstring TemporaryFolder() {
  std::wstring folder(MAX_PATH + 1, L'\0');
  const DWORD length = system_calls.GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
  folder.resize(length <= MAX_PATH ? length : 0);
  while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  return folder;
}

std::wstring RandomName() {
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  std::random_device source;
  std::wstring name = L"velm-link-";
  for (int i = 0; i < 4; ++i) {
    const unsigned drawn = source();
    for (int shift = 0; shift < 32; shift += 8) name += kDigits[(drawn >> shift) & 0xF];
  }
  return name + L".rsp";
}

}  // namespace

std::unique_ptr<SystemArgumentFile> SystemArgumentFile::Create(std::string_view bytes,
                                                               std::string& failure) {
  const std::wstring folder = TemporaryFolder();
  const auto fail = [&](DWORD error) {
    failure = Utf8FromWide(folder) + ": " + SystemErrorText(error);
    return nullptr;
  };
  if (folder.empty()) return fail(ERROR_PATH_NOT_FOUND);
  ArmedFile& armed = Armed();
  std::wstring path;
  {
    std::lock_guard<std::mutex> held(armed.lock);
    // CREATE_NEW makes a new file or fails: no entry under the name, a link
    // included, is ever opened.
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < kCreateAttempts && error == ERROR_FILE_EXISTS; ++attempt) {
      path = folder + L"\\" + RandomName();
      armed.writing = system_calls.CreateFileW(
          path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
          FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      error = armed.writing == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    }
    if (error != ERROR_SUCCESS) return fail(error);
    armed.path = path;
    SetConsoleCtrlHandler(RemoveOnConsoleEvent, TRUE);
  }
  // Deletes the file on a failure below, once the lock is let go.
  std::unique_ptr<SystemArgumentFile> file(new SystemArgumentFile(Utf8FromWide(path)));
  std::lock_guard<std::mutex> held(armed.lock);
  if (const DWORD error = WriteAll(armed.writing, bytes); error != 0) return fail(error);
  const bool closed = system_calls.CloseHandle(armed.writing) != 0;
  armed.writing = INVALID_HANDLE_VALUE;
  if (!closed) return fail(GetLastError());
  return file;
}

SystemArgumentFile::~SystemArgumentFile() {
  ArmedFile& armed = Armed();
  std::lock_guard<std::mutex> held(armed.lock);
  RemoveArmed(armed);
  SetConsoleCtrlHandler(RemoveOnConsoleEvent, FALSE);
}

}  // namespace velm
