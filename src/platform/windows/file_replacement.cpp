#include "platform/parts/file_replacement.h"

#include <windows.h>
// After windows.h, which it needs.
#include <winioctl.h>

#include <atomic>
#include <cstddef>
#include <vector>

#include "platform/parts/write_refusals.h"
#include "platform/windows/error_text.h"
#include "platform/windows/final_path.h"
#include "platform/windows/path_parts.h"
#include "platform/windows/system_calls.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/write_all.h"

namespace velm {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

FileWrite SystemFailure(DWORD error) { return FileWrite::Failed(SystemErrorText(error)); }

// The start of the names of velm's temporaries beside path: ".NAME.velm-";
// the process id and a count follow.
std::wstring TemporaryPrefix(const std::wstring& path) {
  const std::wstring directory = DirectoryPart(path);
  return directory + L"." + path.substr(directory.size()) + L".velm-";
}

std::wstring TemporaryName(const std::wstring& path) {
  // Of the process: no two writes of the run may draw the same name.
  static std::atomic<int> counter{0};
  return TemporaryPrefix(path) + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(counter++);
}

// The layout of a symbolic link's reparse data, as FSCTL_GET_REPARSE_POINT
// gives it (the SDK has it only in the driver kit's headers).
struct SymbolicLinkData {
  ULONG tag;
  USHORT data_length;
  USHORT reserved;
  USHORT substitute_offset;
  USHORT substitute_length;
  USHORT print_offset;
  USHORT print_length;
  ULONG flags;
  WCHAR path[1];
};
constexpr ULONG kRelativeLink = 1;

// Where a symbolic link that leads nowhere leads: the name it gives,
// relative to the link's folder unless it is absolute. Empty when it is no
// symbolic link or cannot be read.
std::wstring DanglingLinkTarget(const std::wstring& link) {
  HANDLE handle = system_calls.CreateFileW(
      link.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::vector<unsigned char> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD got = 0;
  const bool read =
      system_calls.DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                                   static_cast<DWORD>(buffer.size()), &got, nullptr) != 0;
  system_calls.CloseHandle(handle);
  const auto* data = reinterpret_cast<const SymbolicLinkData*>(buffer.data());
  if (!read || got < offsetof(SymbolicLinkData, path) || data->tag != IO_REPARSE_TAG_SYMLINK) {
    return {};
  }
  const std::size_t end =
      offsetof(SymbolicLinkData, path) + data->print_offset + data->print_length;
  if (end > got || data->print_length == 0) return {};
  const std::wstring target(data->path + data->print_offset / sizeof(WCHAR),
                            data->print_length / sizeof(WCHAR));
  return (data->flags & kRelativeLink) != 0 ? DirectoryPart(link) + target : target;
}

// The file to replace for the name: itself, or with links followed the
// file they lead to. Fails when what stands there may not be replaced.
FileWrite Resolve(std::wstring& path, Files::LinkAtName link) {
  const DWORD attributes = system_calls.GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {};
  const bool reparse = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (link == Files::LinkAtName::kRefused && reparse) return FileWrite::Failed(kIsSymbolicLink);
  HANDLE file = system_calls.CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (!reparse) return SystemFailure(error);
    const std::wstring target = DanglingLinkTarget(path);
    if (target.empty()) return SystemFailure(error);
    path = target;
    return {};
  }
  // A link the file system shows as an ordinary file (as Wine shows one of
  // Linux) leads elsewhere all the same.
  const bool own_name = ReachedByItsOwnName(file, path);
  const std::wstring final_path = FinalPath(file);
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = system_calls.GetFileInformationByHandle(file, &info) != 0;
  system_calls.CloseHandle(file);
  if (!own_name) {
    if (link == Files::LinkAtName::kRefused) return FileWrite::Failed(kIsSymbolicLink);
    if (!final_path.empty()) path = final_path;
  }
  if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return FileWrite::Failed(kIsNotRegularFile);
  }
  return {};
}

// Windows has no file without a name: a run that was ended while it wrote
// one leaves its temporary behind, and the temporaries beside path of runs
// whose process has ended are removed.
void RemoveTemporariesOfEndedRuns(const std::wstring& path) {
  const std::wstring prefix = TemporaryPrefix(path);
  const std::wstring directory = DirectoryPart(path);
  WIN32_FIND_DATAW data{};
  HANDLE search = system_calls.FindFirstFileExW((prefix + L"*").c_str(), FindExInfoBasic, &data,
                                                FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::wstring> ended;
  const std::size_t start = prefix.size() - directory.size();
  do {
    const std::wstring name = data.cFileName;
    if (name.size() <= start) continue;
    wchar_t* end = nullptr;
    const unsigned long pid = wcstoul(name.c_str() + start, &end, 10);
    if (end == name.c_str() + start || *end != L'-') continue;
    HANDLE process = system_calls.OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (process == nullptr) {
      if (GetLastError() == ERROR_INVALID_PARAMETER) ended.push_back(directory + name);
      continue;
    }
    if (system_calls.WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
      ended.push_back(directory + name);
    }
    system_calls.CloseHandle(process);
  } while (system_calls.FindNextFileW(search, &data));
  system_calls.FindClose(search);
  for (const std::wstring& name : ended) system_calls.DeleteFileW(name.c_str());
}

}  // namespace

FileWrite ReplaceFileAtomically(const std::string& name, std::string_view bytes,
                                Files::LinkAtName link) {
  std::wstring path = WideFromUtf8(name);
  if (FileWrite resolved = Resolve(path, link); !resolved.ok()) return resolved;
  RemoveTemporariesOfEndedRuns(path);
  const std::wstring temporary = TemporaryName(path);
  HANDLE file = system_calls.CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return SystemFailure(GetLastError());
  DWORD error = WriteAll(file, bytes);
  if (!system_calls.CloseHandle(file) && error == 0) error = GetLastError();
  if (error == 0) {
    // ReplaceFileW gives the new file the old one's attributes and access
    // rights; a file that is not there yet is simply named.
    const bool replaced =
        system_calls.GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES
            ? system_calls.ReplaceFileW(path.c_str(), temporary.c_str(), nullptr,
                                        REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
            : system_calls.MoveFileExW(temporary.c_str(), path.c_str(),
                                       MOVEFILE_REPLACE_EXISTING) != 0;
    if (!replaced) error = GetLastError();
  }
  if (error == 0) return {};
  system_calls.DeleteFileW(temporary.c_str());
  return SystemFailure(error);
}

}  // namespace velm
