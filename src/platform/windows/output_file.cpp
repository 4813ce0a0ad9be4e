#include "platform/parts/output_file.h"

#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/parts/write_refusals.h"
#include "platform/windows/console_events.h"
#include "platform/windows/error_text.h"
#include "platform/windows/file_identity.h"
#include "platform/windows/final_path.h"
#include "platform/windows/path_parts.h"
#include "platform/windows/system_calls.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/write_all.h"

namespace velm {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

FileWrite SystemFailure(DWORD error) { return FileWrite::Failed(SystemErrorText(error)); }

// Why an open that failed failed: a file another run holds is opened with
// no sharing, and refuses every other open.
std::string OpenFailure(DWORD error) {
  return error == ERROR_SHARING_VIOLATION ? kUsedByAnotherRun : SystemErrorText(error);
}

// The file while it exists. Process-wide, not the output file's own: the
// console event handler deletes it, on a thread of its own, so every change
// happens under the lock.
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
  if (handle != INVALID_HANDLE_VALUE) system_calls.CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
}

bool MarkForDeletion(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return system_calls.SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                                 sizeof disposition) != 0;
}

// The user of the process's token; empty when it cannot be asked.
std::vector<unsigned char> TokenUser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, ::TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  const bool known =
      size > 0 && GetTokenInformation(token, ::TokenUser, user.data(), size, &size) != 0;
  CloseHandle(token);
  if (!known) return {};
  return user;
}

// Whether the open file belongs to the user velm runs as: its owner is that
// user, or a group the user is a member of (as Administrators owns what an
// administrator makes). A file system that keeps no owners (FAT) counts as
// the user's. The handle needs READ_CONTROL.
bool OwnedByThisUser(HANDLE file) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (system_calls.GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                   nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return true;
  }
  const std::unique_ptr<void, decltype(&LocalFree)> held(descriptor, LocalFree);
  if (owner == nullptr) return true;
  const std::vector<unsigned char> user = TokenUser();
  if (!user.empty() &&
      EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid)) {
    return true;
  }
  BOOL member = FALSE;
  return CheckTokenMembership(nullptr, owner, &member) && member;
}

// A new file, or the existing entry opened without following a link and
// with no sharing. The entry is not changed. On failure, why tells why.
HANDLE OpenWithoutFollowing(const std::wstring& path, std::string& why) {
  constexpr DWORD kAccess = GENERIC_WRITE | DELETE;
  constexpr DWORD kFlags = FILE_FLAG_OPEN_REPARSE_POINT | FILE_ATTRIBUTE_NORMAL;
  HANDLE file =
      system_calls.CreateFileW(path.c_str(), kAccess, 0, nullptr, CREATE_NEW, kFlags, nullptr);
  if (file != INVALID_HANDLE_VALUE) return file;
  if (GetLastError() != ERROR_FILE_EXISTS) {
    why = OpenFailure(GetLastError());
    return INVALID_HANDLE_VALUE;
  }
  // Something is there. A search shows a link as what it is; a link that
  // leads nowhere may not show up at all, and is refused too.
  WIN32_FIND_DATAW data{};
  HANDLE search = system_calls.FindFirstFileExW(path.c_str(), FindExInfoBasic, &data,
                                                FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    why = kIsSymbolicLink;
    return INVALID_HANDLE_VALUE;
  }
  system_calls.FindClose(search);
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    why = kIsSymbolicLink;
    return INVALID_HANDLE_VALUE;
  }
  if ((data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    why = kIsNotRegularFile;
    return INVALID_HANDLE_VALUE;
  }
  // Someone else's file is never opened for writing: asked with a handle
  // that may only read its owner.
  HANDLE asked = system_calls.CreateFileW(path.c_str(), READ_CONTROL, kShareAll, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (asked != INVALID_HANDLE_VALUE) {
    const bool ours = OwnedByThisUser(asked);
    system_calls.CloseHandle(asked);
    if (!ours) {
      why = kBelongsToAnotherUser;
      return INVALID_HANDLE_VALUE;
    }
  }
  file =
      system_calls.CreateFileW(path.c_str(), kAccess, 0, nullptr, OPEN_EXISTING, kFlags, nullptr);
  if (file == INVALID_HANDLE_VALUE) why = OpenFailure(GetLastError());
  return file;
}

// Why the opened entry is not ours to write; none when it may be.
std::optional<std::string> RefusalOf(HANDLE file, const std::wstring& path,
                                     std::optional<FileIdentity> input) {
  const std::optional<DiskFile> found = RegularDiskFile(file);
  if (!found) return kIsNotRegularFile;
  if ((found->attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return kIsSymbolicLink;
  if (input && found->identity == *input) return kIsScriptFile;
  // A second name may lead to a file velm must not empty.
  if (found->links != 1) return SystemErrorText(ERROR_TOO_MANY_LINKS);
  if (!ReachedByItsOwnName(file, path)) return kIsSymbolicLink;
  return std::nullopt;
}

// Deletes the armed file if it still is the one created. Call under the lock.
void RemoveArmed(ArmedOutput& output) {
  if (!output.armed) return;
  if (output.writing != INVALID_HANDLE_VALUE) {
    MarkForDeletion(output.writing);
  } else {
    HANDLE file =
        system_calls.CreateFileW(output.path.c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      const std::optional<DiskFile> found = RegularDiskFile(file);
      if (found && found->identity == output.identity) MarkForDeletion(file);
      system_calls.CloseHandle(file);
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

FileWrite OutputFile::Create(const std::string& path, std::optional<FileIdentity> input) {
  Discard();
  // A Ctrl-C or a closed console window must not leave the file behind.
  InstallConsoleEventHandler();
  if (path.empty() || path.find('\0') != std::string::npos) {
    return SystemFailure(ERROR_INVALID_NAME);
  }
  ArmedOutput& output = Armed();
  std::lock_guard<std::mutex> held(output.lock);
  const std::wstring wide = WideFromUtf8(path);
  std::string why;
  HANDLE file = OpenWithoutFollowing(wide, why);
  if (file == INVALID_HANDLE_VALUE) return FileWrite::Failed(why);
  if (std::optional<std::string> refusal = RefusalOf(file, wide, input)) {
    system_calls.CloseHandle(file);
    return FileWrite::Failed(*refusal);
  }
  output.armed = true;
  output.name = path;
  output.path = wide;
  output.identity = RegularDiskFile(file)->identity;
  output.writing = file;
  // Emptied only now that the entry is known to be ours to write.
  if (!system_calls.SetEndOfFile(file)) {
    const DWORD error = GetLastError();
    RemoveArmed(output);
    return SystemFailure(error);
  }
  return {};
}

FileWrite OutputFile::Write(std::string_view bytes) {
  ArmedOutput& output = Armed();
  std::lock_guard<std::mutex> held(output.lock);
  if (output.writing == INVALID_HANDLE_VALUE) return SystemFailure(ERROR_INVALID_HANDLE);
  if (const DWORD error = WriteAll(output.writing, bytes); error != 0) return SystemFailure(error);
  return {};
}

FileWrite OutputFile::Close() {
  ArmedOutput& output = Armed();
  std::lock_guard<std::mutex> held(output.lock);
  if (output.writing == INVALID_HANDLE_VALUE) return {};
  const bool closed = system_calls.CloseHandle(output.writing) != 0;
  const DWORD close_error = closed ? 0 : GetLastError();
  output.writing = INVALID_HANDLE_VALUE;
  output.holding = system_calls.CreateFileW(output.path.c_str(), GENERIC_READ, kShareAll, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (output.holding == INVALID_HANDLE_VALUE) return SystemFailure(GetLastError());
  if (!closed) return SystemFailure(close_error);
  const std::optional<DiskFile> found = RegularDiskFile(output.holding);
  if (!found || found->identity != output.identity) return SystemFailure(ERROR_FILE_INVALID);
  return {};
}

void OutputFile::Delete(const std::string& path) {
  ArmedOutput& output = Armed();
  std::lock_guard<std::mutex> held(output.lock);
  if (output.armed && path == output.name) RemoveArmed(output);
}

void OutputFile::Discard() { RemoveOutputOnConsoleEvent(); }

// A console event costs nothing to be ready for: the file is made and
// removed as any other.
FileWrite OutputFile::WriteAndRemove(const std::string& path, std::string_view bytes,
                                     std::optional<FileIdentity> input) {
  if (FileWrite created = Create(path, input); !created.ok()) return created;
  const FileWrite written = Write(bytes);
  const FileWrite closed = Close();
  Delete(path);
  return written.ok() ? closed : written;
}

void RemoveOutputOnConsoleEvent() {
  ArmedOutput& output = Armed();
  std::lock_guard<std::mutex> held(output.lock);
  RemoveArmed(output);
}

}  // namespace velm
