#include "platform/parts/current_folder_lock.h"

#include <windows.h>

#include <string>

#include "platform/windows/system_calls.h"

namespace velm {

namespace {

// The mutex the lock stands on, held until velm ends.
HANDLE lockMutex = nullptr;

// The mutex's name: the same folder by any of its names gives the same one.
bool FolderMutexName(std::wstring& name) {
  HANDLE folder = systemCalls.CreateFileW(
      L".", FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = systemCalls.GetFileInformationByHandle(folder, &info) != 0;
  systemCalls.CloseHandle(folder);
  if (!known) return false;
  name = L"velm-folder-" + std::to_wstring(info.dwVolumeSerialNumber) + L"-" +
         std::to_wstring(info.nFileIndexHigh) + L"-" + std::to_wstring(info.nFileIndexLow);
  return true;
}

}  // namespace

Files::FolderLock LockCurrentFolder(int wait_ms) {
  if (lockMutex == nullptr) {
    std::wstring name;
    if (!FolderMutexName(name)) return Files::FolderLock::kUnavailable;
    // Every session's runs meet in the global namespace; a system that
    // refuses it still keeps the runs of one session apart.
    lockMutex = systemCalls.CreateMutexW(nullptr, FALSE, (L"Global\\" + name).c_str());
    if (lockMutex == nullptr)
      lockMutex = systemCalls.CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
    if (lockMutex == nullptr) return Files::FolderLock::kUnavailable;
  }
  switch (systemCalls.WaitForSingleObject(lockMutex, static_cast<DWORD>(wait_ms))) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:  // a run that ended without letting it go
      return Files::FolderLock::kHeld;
    case WAIT_TIMEOUT:
      return Files::FolderLock::kHeldByAnother;
    default:
      return Files::FolderLock::kUnavailable;
  }
}

}  // namespace velm
