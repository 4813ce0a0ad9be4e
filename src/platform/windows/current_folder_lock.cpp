#include "platform/parts/current_folder_lock.h"

#include <windows.h>

#include <string>

#include "platform/parts/running_commands_file.h"
#include "platform/windows/error_text.h"
#include "platform/windows/system_calls.h"

namespace velm {

namespace {

Files::FolderLockAnswer Unavailable(DWORD error) {
  return {Files::FolderLock::kUnavailable, SystemErrorText(error)};
}

// The mutex's name: the same folder by any of its names gives the same one.
// 0, or the error that kept the folder from being asked.
DWORD FolderMutexName(std::wstring& name) {
  HANDLE folder = system_calls.CreateFileW(
      L".", FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return GetLastError();
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = system_calls.GetFileInformationByHandle(folder, &info) != 0;
  const DWORD error = known ? 0 : GetLastError();
  system_calls.CloseHandle(folder);
  if (!known) return error;
  name = L"velm-folder-" + std::to_wstring(info.dwVolumeSerialNumber) + L"-" +
         std::to_wstring(info.nFileIndexHigh) + L"-" + std::to_wstring(info.nFileIndexLow);
  return 0;
}

}  // namespace

struct CurrentFolderLock::Held {
  HANDLE mutex = nullptr;
  bool owned = false;  // the mutex is this run's
};

namespace {

// How often the commands a killed run left are looked at while velm waits.
constexpr DWORD kRetryMilliseconds = 10;

// Once the lock is held: a run that was ended outright let the mutex go,
// but its compiles may still write their objects, and are waited for as
// that run would be.
Files::FolderLockAnswer AwaitCommandsOfAnEndedRun(int wait_ms) {
  for (int waited = 0;; waited += static_cast<int>(kRetryMilliseconds)) {
    if (!CommandsOfAnEndedRunGoOn()) return {};
    if (waited >= wait_ms) return {Files::FolderLock::kHeldByAnother, {}};
    Sleep(kRetryMilliseconds);
  }
}

}  // namespace

CurrentFolderLock::CurrentFolderLock() : held_(std::make_unique<Held>()) {}

CurrentFolderLock::~CurrentFolderLock() {
  if (held_->mutex != nullptr) system_calls.CloseHandle(held_->mutex);
}

Files::FolderLockAnswer CurrentFolderLock::Take(int wait_ms) {
  if (held_->mutex == nullptr) {
    std::wstring name;
    if (const DWORD error = FolderMutexName(name); error != 0) return Unavailable(error);
    // Every session's runs meet in the global namespace; a system that
    // refuses it still keeps the runs of one session apart.
    held_->mutex = system_calls.CreateMutexW(nullptr, FALSE, (L"Global\\" + name).c_str());
    if (held_->mutex == nullptr) {
      held_->mutex = system_calls.CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
    }
    if (held_->mutex == nullptr) return Unavailable(GetLastError());
  }
  if (held_->owned) return AwaitCommandsOfAnEndedRun(wait_ms);
  switch (system_calls.WaitForSingleObject(held_->mutex, static_cast<DWORD>(wait_ms))) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:  // a run that ended without letting it go
      held_->owned = true;
      return AwaitCommandsOfAnEndedRun(wait_ms);
    case WAIT_TIMEOUT:
      return {Files::FolderLock::kHeldByAnother, {}};
    default:
      return Unavailable(GetLastError());
  }
}

}  // namespace velm
