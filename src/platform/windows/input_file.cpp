/*
 * Reads one regular file in order, filling the caller's block with as many ReadFile calls as it
 * takes. handle_ is INVALID_HANDLE_VALUE whenever nothing is open, and Read and Close rely on
 * that.
 */
#include "platform/windows/input_file.h"

namespace velm {

bool InputFile::Open(const std::wstring& path) {
  Close();
  // Cleared before the attempt, so a failed Open leaves no identity of an earlier file behind.
  lastOpened_.reset();
  // Others may go on writing, renaming or deleting it, as they may on POSIX.
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const std::optional<DiskFile> file = RegularDiskFile(handle);
  if (!file) {
    CloseHandle(handle);
    return false;
  }
  handle_ = handle;
  lastOpened_ = file->identity;
  return true;
}

int InputFile::Read(char* buffer, int count) {
  if (handle_ == INVALID_HANDLE_VALUE) return -1;
  int copied = 0;
  while (copied < count) {
    DWORD got = 0;
    if (!ReadFile(handle_, buffer + copied, static_cast<DWORD>(count - copied), &got, nullptr)) {
      // Bytes already read are not lost to a later error: 60 of 100 and then a failure returns 60.
      return copied > 0 ? copied : -1;
    }
    if (got == 0) break;
    copied += static_cast<int>(got);
  }
  return copied;
}

bool InputFile::Close() {
  if (handle_ == INVALID_HANDLE_VALUE) return true;
  const bool closed = CloseHandle(handle_) != 0;
  // Forgotten even when the close fails, so the destructor does not close it again.
  handle_ = INVALID_HANDLE_VALUE;
  return closed;
}

}  // namespace velm
