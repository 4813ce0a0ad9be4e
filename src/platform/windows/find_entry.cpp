#include "platform/windows/find_entry.h"

#include <ctime>
#include <string_view>

#include "base/dos_stamp.h"
#include "base/path_names.h"
#include "base/wildcard_match.h"
#include "platform/windows/error_text.h"
#include "platform/windows/final_path.h"
#include "platform/windows/path_parts.h"
#include "platform/windows/system_calls.h"
#include "platform/windows/wide_text.h"

namespace velm {

namespace {

class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) system_calls.FindClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// A last-write time as the MS-DOS date and time words of local time. Local
// time is taken with the offset in force now, as the system does for every
// file alike, so two files keep their order across a change of summer time.
// Before 1980 it is the first moment the words hold, after 2107 the last.
DosDateTime LocalDosDateTime(const FILETIME& utc) {
  FILETIME local{};
  SYSTEMTIME fields{};
  // Only a time past the year 30827 fails to convert.
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &fields)) {
    return LastDosMoment();
  }
  std::tm broken{};
  broken.tm_year = fields.wYear - 1900;
  broken.tm_mon = fields.wMonth - 1;
  broken.tm_mday = fields.wDay;
  broken.tm_hour = fields.wHour;
  broken.tm_min = fields.wMinute;
  broken.tm_sec = fields.wSecond;
  return PackDosDateTime(broken);
}

// The same time to 100 nanoseconds, for deciding between equal stamps.
ModificationTime ModificationTimeOf(const FILETIME& utc) {
  return static_cast<ModificationTime>(static_cast<std::uint64_t>(utc.dwHighDateTime) << 32 |
                                       utc.dwLowDateTime);
}

bool IsDotEntry(std::wstring_view name) { return name == L"." || name == L".."; }

// dwReserved0 holds the reparse tag only when the reparse attribute is set, so that is tested
// first. Reparse points with other tags count as ordinary entries.
bool IsLink(const WIN32_FIND_DATAW& data) {
  return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (data.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
          data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

// What a symbolic link or junction leads to; nothing when it leads nowhere.
std::optional<FoundEntry> FollowLink(FoundEntry entry) {
  HANDLE target =
      system_calls.CreateFileW(entry.path.c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool read = system_calls.GetFileInformationByHandle(target, &info) != 0;
  system_calls.CloseHandle(target);
  if (!read) return std::nullopt;
  entry.attributes = info.dwFileAttributes;
  entry.last_write = info.ftLastWriteTime;
  entry.size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  return entry;
}

// The entry a name stands for in a folder that may be searched but not
// listed: opened by its name, which the file system matches without regard
// to letter case, and named as on disk.
std::optional<FoundEntry> OpenDirectly(const std::wstring& name) {
  std::optional<FoundEntry> entry = FollowLink(FoundEntry{name, 0, {}, 0});
  if (!entry) return entry;
  HANDLE file = system_calls.CreateFileW(
      name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    const std::wstring final_path = FinalPath(file);
    system_calls.CloseHandle(file);
    const std::size_t last = final_path.find_last_of(L'\\');
    if (last != std::wstring::npos) entry->path = DirectoryPart(name) + final_path.substr(last + 1);
  }
  return entry;
}

}  // namespace

SearchResult SearchName(const std::string& name) {
  SearchResult location;
  // A name cut short at a NUL byte would stand for another file.
  if (name.empty() || name.find('\0') != std::string::npos) return location;
  const std::wstring wide = WideFromUtf8(name);
  const bool pattern = HasWildcard(LastComponent(name));

  WIN32_FIND_DATAW data{};
  FindHandle search(system_calls.FindFirstFileExW(wide.c_str(), FindExInfoBasic, &data,
                                                  FindExSearchNameMatch, nullptr, 0));
  if (!search.valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED && !pattern) {
      location.entry = OpenDirectly(wide);
      return location;
    }
    if (!MeansMissing(error)) location.failure = error;
    return location;
  }
  do {
    if (pattern && IsDotEntry(data.cFileName)) continue;
    std::optional<FoundEntry> entry = FoundEntry{
        DirectoryPart(wide) + data.cFileName, data.dwFileAttributes, data.ftLastWriteTime,
        static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow};
    if (IsLink(data)) entry = FollowLink(std::move(*entry));
    if (entry) {
      location.entry = std::move(entry);
      return location;
    }
  } while (system_calls.FindNextFileW(search.get(), &data));
  return location;
}

FileLookup LookupOf(const SearchResult& location) {
  FileLookup lookup;
  if (!location.entry) {
    if (location.failure != 0) {
      lookup.result = FileLookup::Result::kFailed;
      lookup.failure = SystemErrorText(location.failure);
    }
    return lookup;
  }
  const DosDateTime stamp = LocalDosDateTime(location.entry->last_write);
  lookup.result = FileLookup::Result::kFound;
  lookup.stamp = static_cast<FileStamp>(static_cast<std::uint32_t>(stamp.date) << 16 | stamp.time);
  lookup.fine_time = ModificationTimeOf(location.entry->last_write);
  lookup.size = location.entry->size;
  return lookup;
}

}  // namespace velm
