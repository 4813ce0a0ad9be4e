#include "platform/parts/output_file.h"

#include <windows.h>

#include <algorithm>
#include <mutex>

#include "platform/windows/console_events.h"
#include "platform/windows/file_identity.h"
#include "platform/windows/path_parts.h"
#include "platform/windows/system_calls.h"
#include "platform/windows/wide_text.h"

namespace velm {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The file while it exists. The console event handler runs on a thread of
// its own, so every change happens under the lock.
struct ArmedOutput {
  std::mutex lock;
  bool armed = false;
  std::string name;  // as the caller gave it
  std::wstring path;
  FileIdentity identity;
  HANDLE writing = INVALID_HANDLE_VALUE;  // no sharing; may delete
  HANDLE holding = INVALID_HANDLE_VALUE;  // read access, everything shared
};

ArmedOutput& Armed() {
  static ArmedOutput armed;
  return armed;
}

void CloseIfOpen(HANDLE& handle) {
  if (handle != INVALID_HANDLE_VALUE) systemCalls.CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
}

bool MarkForDeletion(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return systemCalls.SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                                sizeof disposition) != 0;
}

// The path the system reaches the handle's file by, with every link
// resolved.
std::wstring FinalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = systemCalls.GetFinalPathNameByHandleW(handle, path.data(),
                                                               static_cast<DWORD>(path.size()), 0);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);
  }
}

bool SamePathIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Whether the file is reached by its own name in its own directory, not
// through a link. A symbolic link that the file system shows as an ordinary
// file (as Wine shows one of Linux) gives itself away here: the file's final
// path is the link's target.
bool ReachedByItsOwnName(HANDLE file, const std::wstring& path) {
  const std::wstring directory = DirectoryPart(path);
  HANDLE folder = systemCalls.CreateFileW(directory.empty() ? L"." : directory.c_str(),
                                          FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  std::wstring expected = FinalPath(folder);
  systemCalls.CloseHandle(folder);
  if (expected.empty()) return false;
  if (expected.back() != L'\\') expected += L'\\';
  expected += path.substr(directory.size());
  return SamePathIgnoringCase(FinalPath(file), expected);
}

// A new file, or the existing entry opened without following a link and
// with no sharing. The entry is not changed.
HANDLE OpenWithoutFollowing(const std::wstring& path) {
  constexpr DWORD kAccess = GENERIC_WRITE | DELETE;
  constexpr DWORD kFlags = FILE_FLAG_OPEN_REPARSE_POINT | FILE_ATTRIBUTE_NORMAL;
  HANDLE file =
      systemCalls.CreateFileW(path.c_str(), kAccess, 0, nullptr, CREATE_NEW, kFlags, nullptr);
  if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  // Something is there. A search shows a link as what it is; a link that
  // leads nowhere may not show up at all, and is refused too.
  WIN32_FIND_DATAW data{};
  HANDLE search = systemCalls.FindFirstFileExW(path.c_str(), FindExInfoBasic, &data,
                                               FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
  systemCalls.FindClose(search);
  constexpr DWORD kNotAFile =
      FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;
  if ((data.dwFileAttributes & kNotAFile) != 0) return INVALID_HANDLE_VALUE;
  return systemCalls.CreateFileW(path.c_str(), kAccess, 0, nullptr, OPEN_EXISTING, kFlags, nullptr);
}

// Deletes the armed file if it still is the one created. Call under the lock.
void RemoveArmed(ArmedOutput& output) {
  if (!output.armed) return;
  if (output.writing != INVALID_HANDLE_VALUE) {
    MarkForDeletion(output.writing);
  } else {
    HANDLE file =
        systemCalls.CreateFileW(output.path.c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll,
                                nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      const std::optional<DiskFile> found = RegularDiskFile(file);
      if (found && found->identity == output.identity) MarkForDeletion(file);
      systemCalls.CloseHandle(file);
    }
  }
  CloseIfOpen(output.writing);
  CloseIfOpen(output.holding);
  output.armed = false;
}

}  // namespace

// The file is the process's one, in Armed(): the console event handler
// deletes it from a thread of its own.
struct OutputFile::State {};

OutputFile::OutputFile() : state_(std::make_unique<State>()) {}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Create(const std::string& path, std::optional<FileIdentity> input) {
  Discard();
  // A Ctrl-C or a closed console window must not leave the file behind.
  InstallConsoleEventHandler();
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  ArmedOutput& output = Armed();
  std::lock_guard<std::mutex> held(output.lock);
  const std::wstring wide = WideFromUtf8(path);
  HANDLE file = OpenWithoutFollowing(wide);
  if (file == INVALID_HANDLE_VALUE) return false;
  const std::optional<DiskFile> found = RegularDiskFile(file);
  if (!found || (found->attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || found->links != 1 ||
      (input && found->identity == *input) || !ReachedByItsOwnName(file, wide)) {
    systemCalls.CloseHandle(file);
    return false;
  }
  output.armed = true;
  output.name = path;
  output.path = wide;
  output.identity = found->identity;
  output.writing = file;
  // Emptied only now that the entry is known to be ours to write.
  if (!systemCalls.SetEndOfFile(file)) {
    RemoveArmed(output);
    return false;
  }
  return true;
}

bool OutputFile::Write(std::string_view bytes) {
  ArmedOutput& output = Armed();
  std::lock_guard<std::mutex> held(output.lock);
  if (output.writing == INVALID_HANDLE_VALUE) return false;
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!systemCalls.WriteFile(output.writing, bytes.data(), chunk, &written, nullptr))
      return false;
    bytes.remove_prefix(written);
  }
  return true;
}

bool OutputFile::Close() {
  ArmedOutput& output = Armed();
  std::lock_guard<std::mutex> held(output.lock);
  if (output.writing == INVALID_HANDLE_VALUE) return true;
  const bool closed = systemCalls.CloseHandle(output.writing) != 0;
  output.writing = INVALID_HANDLE_VALUE;
  output.holding = systemCalls.CreateFileW(output.path.c_str(), GENERIC_READ, kShareAll, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (output.holding == INVALID_HANDLE_VALUE) return false;
  const std::optional<DiskFile> found = RegularDiskFile(output.holding);
  return closed && found && found->identity == output.identity;
}

void OutputFile::Delete(const std::string& path) {
  ArmedOutput& output = Armed();
  std::lock_guard<std::mutex> held(output.lock);
  if (output.armed && path == output.name) RemoveArmed(output);
}

void OutputFile::Discard() { RemoveOutputOnConsoleEvent(); }

void RemoveOutputOnConsoleEvent() {
  ArmedOutput& output = Armed();
  std::lock_guard<std::mutex> held(output.lock);
  RemoveArmed(output);
}

}  // namespace velm
