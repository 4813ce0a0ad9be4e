#include "platform/parts/system_files.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/parts/entries_ahead.h"
#include "platform/parts/interpreter.h"
#include "platform/parts/piece_reading.h"
#include "platform/parts/system_side_threads.h"
#include "platform/windows/error_text.h"
#include "platform/windows/file_identity.h"
#include "platform/windows/find_entry.h"
#include "platform/windows/system_calls.h"
#include "platform/windows/wide_text.h"

namespace velm {

namespace {

// Others may go on writing, renaming or deleting it, as they may on POSIX.
HANDLE OpenForReading(const std::wstring& path) {
  return system_calls.CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

ReadCall ReadFrom(HANDLE file) {
  return [file](char* buffer, std::size_t count) -> std::int64_t {
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    if (!system_calls.ReadFile(file, buffer, wanted, &got, nullptr)) return -1;
    return got;
  };
}

// The file at a location read in pieces to the size it had when it was
// opened; anything but a regular file is never opened. The error is a
// Windows error code.
FileRead ReadLocated(const SearchResult& location, const FilePieces& take) {
  FileRead file;
  file.error = ERROR_FILE_NOT_FOUND;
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

  HANDLE handle = OpenForReading(location.entry->path);
  file.status = FileRead::Status::kUnreadable;
  file.error = static_cast<int>(GetLastError());
  if (handle == INVALID_HANDLE_VALUE) return file;
  LARGE_INTEGER size{};
  if (!RegularDiskFile(handle)) {
    file.status = FileRead::Status::kNotRegular;
    file.error = ERROR_INVALID_FUNCTION;
  } else if (!system_calls.GetFileSizeEx(handle, &size) ||
             !ReadPieces(static_cast<std::uint64_t>(size.QuadPart), ReadFrom(handle), take)) {
    file.error = static_cast<int>(GetLastError());
  } else {
    file.status = FileRead::Status::kRead;
    file.error = 0;
  }
  system_calls.CloseHandle(handle);
  return file;
}

// The script, read from its first byte on. Each read goes straight into
// the caller's memory: the caller reads in large blocks.
class ScriptInput final : public InputFile {
 public:
  explicit ScriptInput(HANDLE handle) : handle_(handle) {}
  ~ScriptInput() override { system_calls.CloseHandle(handle_); }
  ScriptInput(const ScriptInput&) = delete;
  ScriptInput& operator=(const ScriptInput&) = delete;

  int Read(char* buffer, int count) override { return ReadUpTo(buffer, count, ReadFrom(handle_)); }

 private:
  HANDLE handle_;
};

}  // namespace

struct SystemFiles::State {
  // Lookups done ahead, until anything changes.
  EntriesAhead<SearchResult> ahead{UsableProcessorCount, StartHelperThread};

  // The name's location as found ahead, else as found now.
  SearchResult Locate(const std::string& name) {
    if (const SearchResult* found = ahead.Take(name)) return *found;
    return SearchName(name);
  }
};

SystemFiles::SystemFiles(std::function<void()> before_wait)
    : state_(std::make_unique<State>()), before_wait_(std::move(before_wait)) {}

SystemFiles::~SystemFiles() = default;

FileLookup SystemFiles::FindEntry(const std::string& name) {
  return LookupOf(state_->Locate(name));
}

void SystemFiles::LookAhead(std::span<const std::string_view> names) {
  state_->ahead.LookUp(names, [](const char* name) { return SearchName(name); });
}

std::optional<OwnFileBytes> SystemFiles::ReadOwnFile(const std::string& name,
                                                     std::string_view first_bytes) {
  HANDLE handle = OpenForReading(WideFromUtf8(name));
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<OwnFileBytes> file;
  LARGE_INTEGER size{};
  if (RegularDiskFile(handle) && system_calls.GetFileSizeEx(handle, &size)) {
    file = ReadOwnBytes(static_cast<std::uint64_t>(size.QuadPart), first_bytes, ReadFrom(handle));
  }
  system_calls.CloseHandle(handle);
  return file;
}

std::optional<std::string> SystemFiles::RealPath(const std::string& name) {
  const SearchResult location = state_->Locate(name);
  if (!location.entry) return std::nullopt;
  return Utf8FromWide(location.entry->path);
}

FileRead SystemFiles::ReadFile(const std::string& name, const FilePieces& take) {
  FileRead file = ReadLocated(state_->Locate(name), take);
  if (file.status != FileRead::Status::kRead && file.failure.empty()) {
    file.failure = SystemErrorText(static_cast<DWORD>(file.error));
  }
  return file;
}

std::unique_ptr<InputFile> SystemFiles::OpenInputFile(const std::string& name) {
  input_identity_.reset();
  const SearchResult location = state_->Locate(name);
  if (!location.entry) return nullptr;
  HANDLE handle = OpenForReading(location.entry->path);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  // A directory or device is refused.
  const std::optional<DiskFile> file = RegularDiskFile(handle);
  if (!file) {
    system_calls.CloseHandle(handle);
    return nullptr;
  }
  input_identity_ = file->identity;
  return std::make_unique<ScriptInput>(handle);
}

std::string SystemFiles::CurrentDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = system_calls.GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
  if (length > path.size()) {
    path.resize(length);
    length = system_calls.GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
  }
  path.resize(length);
  return Utf8FromWide(path);
}

// The file system is asked afresh at every lookup: nothing is kept.
void SystemFiles::FilesChanged() { state_->ahead.Forget(); }

}  // namespace velm
