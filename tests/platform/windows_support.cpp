// What the platform's contract tests ask of Windows (under Wine in CI).

#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "common/next_finished.h"
#include "platform/platform_test_support.h"
#include "platform/system_parts.h"
#include "platform/windows/error_text.h"
#include "platform/windows/system_calls.h"
#include "platform/windows/wide_text.h"
#include "windows/windows_test_support.h"

namespace velm::platform_test {

namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + SystemErrorText(GetLastError()));
}

std::wstring Wide(const std::string& path) { return WideFromUtf8(path); }

// From 1601-01-01 to 1970-01-01, in seconds.
constexpr std::int64_t kUnixEpochInFileTime = 11644473600;

// Units of 100 ns since 1601: {1710498667, 500000000} gives 13354972267 * 10000000 + 5000000 =
// 133549722675000000. Nanoseconds below a full hundred are dropped. The moment must not lie before
// 1601, or the unsigned value wraps.
std::uint64_t FileTimeValue(Moment moment) {
  return static_cast<std::uint64_t>(moment.seconds + kUnixEpochInFileTime) * 10000000 +
         static_cast<std::uint64_t>(moment.nanoseconds / 100);
}

std::optional<std::string> Variable(const char* name) {
  const std::wstring wide = Wide(name);
  // With no buffer the call returns the size including the terminator, so an empty variable gives
  // 1 and 0 means it is not set.
  const DWORD needed = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::wstring value(needed, L'\0');
  // With a buffer the call returns the length without the terminator, and resize cuts that off:
  // "abc" needs 4 and returns 3.
  value.resize(GetEnvironmentVariableW(wide.c_str(), value.data(), needed));
  return Utf8FromWide(value);
}

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
  // A null value removes the variable. The converted text lives until the end of the full
  // expression, long enough for the call.
  SetEnvironmentVariableW(Wide(name).c_str(), value ? Wide(*value).c_str() : nullptr);
}

}  // namespace

Folder::Folder() {
  // Shared by all Folder objects of the process, so two of them never try the same name.
  static std::atomic<int> made{0};
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const std::filesystem::path candidate =
        base /
        ("velm-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(made++));
    // create_directory returns false for a folder that already exists, such as one left by an
    // earlier process with the same id, and the loop tries the next number. Other errors throw. A
    // set path_ ends the loop.
    if (std::filesystem::create_directory(candidate)) path_ = Utf8FromWide(candidate.wstring());
  }
  if (path_.empty()) throw std::runtime_error("no fresh temporary folder");
}

Folder::~Folder() {
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(Wide(path_)), ignored);
}

std::string Folder::Path(std::string_view relative) const {
  return path_ + "\\" + std::string(relative);
}

CurrentFolder::CurrentFolder() {
  wchar_t previous[MAX_PATH];
  // Arguments are evaluated before the constructor runs, so the buffer is filled by the time the
  // string copies it. The returned length leaves out the terminator.
  previous_ = Utf8FromWide(std::wstring(previous, GetCurrentDirectoryW(MAX_PATH, previous)));
  SetCurrentDirectoryW(Wide(folder_.path()).c_str());
}

// Windows does not remove a folder that is a process's current one. This body runs before the
// members are destroyed, so the process has left by then.
CurrentFolder::~CurrentFolder() { SetCurrentDirectoryW(Wide(previous_).c_str()); }

void WriteFile(const std::string& path, std::string_view bytes) {
  // Binary mode keeps a line feed from being written as carriage return and line feed.
  std::ofstream out(std::filesystem::path(Wide(path)), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings a write error to light; the stream's destructor would swallow it.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(std::filesystem::path(Wide(path)), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // For an empty file the copy above marks the stream as failed, but the text is still the right
  // empty string.
  return bytes.str();
}

void MakeFolder(const std::string& path) {
  if (!CreateDirectoryW(Wide(path).c_str(), nullptr)) Fail("mkdir " + path);
}

bool EntryExists(const std::string& path) {
  // Asks for the entry's own attributes, so folders, hidden files and dangling links count as
  // existing. Any failure counts as absent.
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data{};
  HANDLE search = FindFirstFileW(Wide(folder + "\\*").c_str(), &data);
  // A folder that cannot be listed gives an empty list, not an error.
  if (search == INVALID_HANDLE_VALUE) return names;
  // FindFirstFileW has already filled in the first entry, so the body runs before the first
  // FindNextFileW.
  do {
    const std::string name = Utf8FromWide(data.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(search, &data));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

std::string EntryIdentity(const std::string& path) {
  // No access rights are requested: reading the attributes needs none, and the open then succeeds
  // beside other users of the file. Backup semantics let a folder be opened, and the reparse point
  // flag opens a link itself, not its target.
  HANDLE entry = CreateFileW(
      Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return "none";
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(entry, &information) != 0;
  CloseHandle(entry);
  if (!known) return "unknown";
  return "index " + std::to_string(information.nFileIndexHigh) + ":" +
         std::to_string(information.nFileIndexLow) + ", attributes " +
         std::to_string(information.dwFileAttributes);
}

void MoveEntry(const std::string& from, const std::string& to) {
  // MoveFileW fails when the new path already exists, so nothing is replaced.
  if (!MoveFileW(Wide(from).c_str(), Wide(to).c_str())) Fail("move " + from);
}

void MakeSecondName(const std::string& file, const std::string& name) {
  // The new name comes first in this call, the reverse of this function's own order.
  if (!CreateHardLinkW(Wide(name).c_str(), Wide(file).c_str(), nullptr)) Fail("link " + name);
}

void MakeSymbolicLink(const std::string& target, const std::string& name) {
  // Without the directory flag the link is a file link, so the target should be a file. The flag
  // given lets an ordinary user create it where developer mode is on.
  if (!CreateSymbolicLinkW(Wide(name).c_str(), Wide(target).c_str(),
                           SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    Fail("symlink " + name);
  }
}

void MarkHidden(const std::string& path) {
  // Sets the whole attribute value, so others such as read-only are cleared.
  if (!SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_HIDDEN)) Fail("hide " + path);
}

void SetModificationTime(const std::string& path, Moment moment) {
  const std::uint64_t value = FileTimeValue(moment);
  FILETIME when{};
  // FILETIME is two 32-bit halves: the cast keeps the low one, the shift below yields the high
  // one.
  when.dwLowDateTime = static_cast<DWORD>(value);
  when.dwHighDateTime = static_cast<DWORD>(value >> 32);
  windows_tests::SetLastWriteTime(path, when);
}

// The result counts from 1601 in 100 ns units, so it compares only with fine times made on
// Windows.
ModificationTime FineTimeOf(Moment moment) {
  return static_cast<ModificationTime>(FileTimeValue(moment));
}

// The tests run with local time UTC (TZ=UTC under Wine, which takes its
// zone when it starts): there is nothing to change.
UtcLocalTime::UtcLocalTime() = default;
UtcLocalTime::~UtcLocalTime() = default;

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value)
    : name_(name), previous_(Variable(name)) {
  SetVariable(name_, value == nullptr ? std::nullopt : std::optional<std::string>(value));
}

ScopedEnvironment::~ScopedEnvironment() { SetVariable(name_, previous_); }

std::string SystemInterpreter() {
  wchar_t directory[MAX_PATH];
  const UINT length = GetSystemDirectoryW(directory, MAX_PATH);
  return Utf8FromWide(std::wstring(directory, length)) + "\\cmd.exe";
}

std::string InterpreterByBareName() { return "cmd.exe"; }

std::string MissingInterpreter() { return "C:\\nonexistent\\velm-shell.exe"; }

// WriteThenExit("out.txt", "done", 3) gives: echo done>"out.txt"& exit 3. No space stands before
// the redirection because echo would write it. The text must not be a lone digit, which cmd would
// take for a handle number. echo ends the line, so the file holds more than the text.
std::string WriteThenExit(const std::string& file, const std::string& text, int status) {
  return "echo " + text + ">\"" + file + "\"& exit " + std::to_string(status);
}

// The path is not quoted, so it must contain no spaces.
std::string WaitForFile(const std::string& path) {
  return windows_tests::HelperProgram() + " wait-for " + path;
}

std::string PrintFile(const std::string& path) { return "type \"" + path + "\""; }

std::string ErrorText(int error) { return SystemErrorText(static_cast<DWORD>(error)); }

const int kTooManyLinks = ERROR_TOO_MANY_LINKS;

// velm takes a console's Ctrl-C by one handler for its whole run, and
// changes nothing for a command it runs: there is nothing to put back.
bool InterruptActionRestored() { return true; }

// The response file goes by the handle velm holds, whatever ends the run:
// no handler stands in for anything.
bool OutputCleanupArmed() { return false; }

void RefuseTemporaryFiles(SystemCalls& calls) {
  // Zero is this call's failure result, and the caller finds the reason in the last error.
  calls.GetTempPathW = [](DWORD, LPWSTR) -> DWORD {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  };
}

// Counts handles of all kinds, not just files, so compare two results rather than rely on one.
int OpenHandles() {
  DWORD count = 0;
  GetProcessHandleCount(GetCurrentProcess(), &count);
  return static_cast<int>(count);
}

namespace {

// A user of another machine's domain: neither velm's user nor a group of it.
DWORD OwnedByAnotherDomainsUser(HANDLE, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID* owner, PSID*,
                                PACL*, PACL*, PSECURITY_DESCRIPTOR* descriptor) {
  // A caller of GetSecurityInfo frees the descriptor with LocalFree, and the owner points into it.
  // The converted SID is itself a LocalAlloc block, so handing it out as both fits that rule and
  // it is freed once.
  PSID other = nullptr;
  // GetSecurityInfo returns its error code directly instead of leaving it in the last error.
  if (!ConvertStringSidToSidW(L"S-1-5-21-1-2-3-1001", &other)) return GetLastError();
  *owner = other;
  *descriptor = other;
  return ERROR_SUCCESS;
}

// No test can give a file away: the system tells velm the owner is
// another user while the object lives.
class ReportedOwner final : public OwnedByAnotherUser {
 public:
  ReportedOwner() { system_calls.GetSecurityInfo = OwnedByAnotherDomainsUser; }
  // Puts back the real call, not whatever was there before, so the first of two such objects to go
  // ends the effect for both.
  ~ReportedOwner() override { system_calls.GetSecurityInfo = kSystemCalls.GetSecurityInfo; }
};

}  // namespace

// The path is ignored: while the object lives, every owner lookup through the table gets the
// foreign user. The result is never null.
std::unique_ptr<OwnedByAnotherUser> GiveToAnotherUser(const std::string&) {
  return std::make_unique<ReportedOwner>();
}

// The test helper does it, in a process of its own, as a started command.
UnexpectedEnding EndUnexpectedlyWhileACommandRuns() {
  SystemParts platform;
  platform.commands.StartCommand(windows_tests::HelperProgram() + " unexpected-end", {});
  // Waits for the helper to finish, so its process id file is complete before it is read below.
  const FinishedCommand finished = test_support::NextFinished(platform.commands);
  UnexpectedEnding ended;
  if (finished.outcome.kind == CommandOutcome::Kind::kExited) ended.status = finished.outcome.code;
  ended.said = finished.output.Text();
  const std::optional<std::string> pid = ReadFile("started.pid");
  if (!pid) throw std::runtime_error("the helper started no command");
  // Waiting on a process needs the SYNCHRONIZE right. A null handle is taken to mean that the
  // process is gone.
  HANDLE started = OpenProcess(SYNCHRONIZE, FALSE, std::stoul(*pid));
  if (started != nullptr) {
    // A process handle is signalled once the process has ended; a timeout of zero asks without
    // waiting.
    ended.command_outlived_it = WaitForSingleObject(started, 0) != WAIT_OBJECT_0;
    CloseHandle(started);
  }
  return ended;
}

namespace {

// Open as a run keeps its response file while its linker runs.
class OpenHandle final : public HeldByAnotherRun {
 public:
  explicit OpenHandle(const std::string& path)
      : handle_(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr)) {
    // The file must already exist, since the open does not create it. Sharing everything leaves
    // others free to read, write or delete it; an open that refuses to share reading fails while
    // this handle lives.
    if (handle_ == INVALID_HANDLE_VALUE) Fail("open " + path);
  }
  ~OpenHandle() override { CloseHandle(handle_); }
  // A copy would close the handle twice.
  OpenHandle(const OpenHandle&) = delete;
  OpenHandle& operator=(const OpenHandle&) = delete;

 private:
  HANDLE handle_;
};

}  // namespace

std::unique_ptr<HeldByAnotherRun> HoldAsAnotherRun(const std::string& path) {
  return std::make_unique<OpenHandle>(path);
}

}  // namespace velm::platform_test
