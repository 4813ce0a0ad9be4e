#include "platform/windows/whole_file.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "platform/windows/error_text.h"
#include "platform/windows/file_identity.h"
#include "platform/windows/find_entry.h"

namespace velm {

namespace {

// Large enough that a depfile of a few kilobytes takes one read, small
// enough that memory stays bounded however large the file is.
constexpr std::uint64_t kPieceSize = 64 * 1024;

// Hands on the first `size` bytes of the file, or fewer where it ends
// sooner; a file that grows meanwhile is read no further.
bool ReadPieces(HANDLE file, std::uint64_t size, const FilePieces& take) {
  const auto buffer_size = static_cast<DWORD>(std::min(kPieceSize, size + 1));
  const auto buffer = std::make_unique_for_overwrite<char[]>(buffer_size);
  std::uint64_t left = size;
  while (left > 0) {
    DWORD got = 0;
    const auto want = static_cast<DWORD>(std::min<std::uint64_t>(buffer_size, left));
    if (!ReadFile(file, buffer.get(), want, &got, nullptr)) return false;
    if (got == 0) break;
    left -= got;
    if (!take(std::string_view(buffer.get(), got))) break;
  }
  return true;
}

}  // namespace

FileRead ReadFileInPieces(const std::string& name, const FilePieces& take) {
  FileRead file;
  file.error = ERROR_FILE_NOT_FOUND;
  const Location location = LocateEntry(name);
  if (!location.entry) {
    if (location.failure != 0) {
      file.status = FileRead::Status::kLookupFailed;
      file.error = static_cast<int>(location.failure);
      file.failure = SystemErrorText(location.failure);
    }
    return file;
  }
  file.status = FileRead::Status::kNotRegular;
  file.error = ERROR_DIRECTORY;
  if ((location.entry->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return file;

  HANDLE handle = CreateFileW(location.entry->path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  file.status = FileRead::Status::kUnreadable;
  file.error = static_cast<int>(GetLastError());
  if (handle == INVALID_HANDLE_VALUE) return file;
  LARGE_INTEGER size{};
  if (!RegularDiskFile(handle)) {
    file.status = FileRead::Status::kNotRegular;
    file.error = ERROR_INVALID_FUNCTION;
  } else if (!GetFileSizeEx(handle, &size) ||
             !ReadPieces(handle, static_cast<std::uint64_t>(size.QuadPart), take)) {
    file.error = static_cast<int>(GetLastError());
  } else {
    file.status = FileRead::Status::kRead;
    file.error = 0;
  }
  CloseHandle(handle);
  return file;
}

}  // namespace velm
