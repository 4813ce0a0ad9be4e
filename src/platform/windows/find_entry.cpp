#include "platform/windows/find_entry.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "platform/dos_stamp.h"
#include "platform/wildcard_match.h"
#include "platform/windows/file_time.h"
#include "platform/windows/path_parts.h"
#include "platform/windows/wide_text.h"

namespace velm {

namespace {

constexpr DWORD kMaskedAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
// Read-only, hidden, system, directory and archive: the bits DOS knows.
constexpr DWORD kDosAttributes = 0x37;

class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

bool IsDotEntry(std::wstring_view name) { return name == L"." || name == L".."; }

bool IsLink(const WIN32_FIND_DATAW& data) {
  return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (data.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
          data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

// What a symbolic link or junction leads to; nothing when it leads nowhere.
std::optional<LocatedEntry> FollowLink(LocatedEntry entry) {
  HANDLE target =
      CreateFileW(entry.path.c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool read = GetFileInformationByHandle(target, &info) != 0;
  CloseHandle(target);
  if (!read) return std::nullopt;
  entry.attributes = info.dwFileAttributes;
  entry.lastWrite = info.ftLastWriteTime;
  entry.size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  return entry;
}

}  // namespace

std::optional<LocatedEntry> LocateEntry(const std::string& name, int attributeMask) {
  // A name cut short at a NUL byte would stand for another file.
  if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
  const std::wstring wide = WideFromUtf8(name);
  const bool pattern = HasWildcard(LastComponent(name));
  const DWORD refused = kMaskedAttributes & ~static_cast<DWORD>(attributeMask);

  WIN32_FIND_DATAW data{};
  FindHandle search(FindFirstFileExW(wide.c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, 0));
  if (!search.valid()) return std::nullopt;
  do {
    if (pattern && IsDotEntry(data.cFileName)) continue;
    std::optional<LocatedEntry> entry = LocatedEntry{
        DirectoryPart(wide) + data.cFileName, data.dwFileAttributes, data.ftLastWriteTime,
        static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow};
    if (IsLink(data)) entry = FollowLink(std::move(*entry));
    if (entry && (entry->attributes & refused) == 0) return entry;
  } while (FindNextFileW(search.get(), &data));
  return std::nullopt;
}

FoundEntry FindEntryOnDisk(const std::string& name, int attributeMask) {
  FoundEntry found;
  const std::optional<LocatedEntry> entry = LocateEntry(name, attributeMask);
  if (!entry) return found;
  const DosDateTime stamp = LocalDosDateTime(entry->lastWrite);
  found.found = true;
  found.attribute = static_cast<std::uint8_t>(entry->attributes & kDosAttributes);
  found.time = stamp.time;
  found.date = stamp.date;
  found.fine_time = FineTimeOf(entry->lastWrite);
  if ((entry->attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    found.size = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(entry->size, std::numeric_limits<std::uint32_t>::max()));
  }
  return found;
}

}  // namespace velm
