#include "platform/parts/spill_file.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/windows/system_calls.h"

namespace velm {

namespace {

// A part keeps its handle as an integer, so that the shared header needs no
// system's header.
// NOLINTNEXTLINE(performance-no-int-to-ptr): the integer was made from a HANDLE
HANDLE FileOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Every write and read names its offset, so neither moves the other.
OVERLAPPED At(std::uint64_t offset) {
  // An offset of 5 GiB, 0x140000000, splits into Offset 0x40000000 and OffsetHigh 1.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// A file in the temporary folder that goes when its handle is closed.
HANDLE OpenInTemporaryFolder() {
  std::wstring folder(MAX_PATH + 1, L'\0');
  const DWORD length = system_calls.GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
  if (length == 0 || length > folder.size()) return INVALID_HANDLE_VALUE;
  folder.resize(length);
  // Of the process: no two spills of the run may draw the same name.
  static std::atomic<int> counter{0};
  const std::wstring name = folder + L"velm-output-" + std::to_wstring(GetCurrentProcessId()) +
                            L"-" + std::to_wstring(counter++) + L".tmp";
  return system_calls.CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                  nullptr);
}

}  // namespace

// The temporary folder is the one folder a spill may use.
bool SpillFile::OpenNext() {
  if (next_folder_++ > 0) return false;
  HANDLE file = OpenInTemporaryFolder();
  if (file == INVALID_HANDLE_VALUE) return false;
  parts_.push_back(Part{reinterpret_cast<std::intptr_t>(file)});
  return true;
}

std::size_t SpillFile::WriteToLast(std::string_view bytes) {
  Part& part = parts_.back();
  std::size_t kept = 0;
  while (kept < bytes.size()) {
    OVERLAPPED at = At(part.size);
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - kept, 1u << 30));
    if (!system_calls.WriteFile(FileOf(part.handle), bytes.data() + kept, chunk, &written, &at) ||
        written == 0) {
      break;
    }
    kept += written;
    part.size += written;
  }
  return kept;
}

std::int64_t SpillFile::ReadPart(const Part& part, std::uint64_t offset, char* buffer,
                                 std::size_t count) {
  OVERLAPPED at = At(offset);
  DWORD got = 0;
  const auto wanted = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
  if (!system_calls.ReadFile(FileOf(part.handle), buffer, wanted, &got, &at)) {
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return got;
}

void SpillFile::Close(const Part& part) { system_calls.CloseHandle(FileOf(part.handle)); }

}  // namespace velm
