#include "platform/windows/whole_file.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "platform/windows/file_identity.h"
#include "platform/windows/find_entry.h"

namespace velm {

namespace {

constexpr int kEveryEntry = kAttrHidden | kAttrSystem | kAttrDirectory;

// Reads what the file holds, in one read when the size is right.
bool ReadAll(HANDLE file, std::size_t expected_size, std::string& bytes) {
  bytes.resize(expected_size + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - filled, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(file, bytes.data() + filled, want, &got, nullptr)) return false;
    if (got == 0) break;
    filled += got;
  }
  bytes.resize(filled);
  return true;
}

}  // namespace

WholeFile ReadFileWhole(const std::string& name) {
  WholeFile file;
  file.error = ERROR_FILE_NOT_FOUND;
  const std::optional<LocatedEntry> entry = LocateEntry(name, kEveryEntry);
  if (!entry) return file;
  file.status = WholeFile::Status::kNotRegular;
  file.error = ERROR_DIRECTORY;
  if ((entry->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return file;

  HANDLE handle = CreateFileW(entry->path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  file.status = WholeFile::Status::kUnreadable;
  file.error = static_cast<int>(GetLastError());
  if (handle == INVALID_HANDLE_VALUE) return file;
  LARGE_INTEGER size{};
  if (!RegularDiskFile(handle)) {
    file.status = WholeFile::Status::kNotRegular;
    file.error = ERROR_INVALID_FUNCTION;
  } else if (!GetFileSizeEx(handle, &size) ||
             !ReadAll(handle, static_cast<std::size_t>(size.QuadPart), file.bytes)) {
    file.error = static_cast<int>(GetLastError());
  } else {
    file.status = WholeFile::Status::kRead;
    file.error = 0;
  }
  CloseHandle(handle);
  if (file.status != WholeFile::Status::kRead) file.bytes.clear();
  return file;
}

}  // namespace velm
