#include "platform/parts/written_files.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/windows/system_calls.h"
#include "platform/windows/wide_text.h"

namespace velm {

namespace {

struct FileState {
  bool exists = false;
  std::uint64_t size = 0;
  FILETIME modified{};

  bool operator==(const FileState& other) const {
    if (exists != other.exists) return false;
    return !exists ||
           (size == other.size && modified.dwLowDateTime == other.modified.dwLowDateTime &&
            modified.dwHighDateTime == other.modified.dwHighDateTime);
  }
};

FileState StateOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!system_calls.GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return {};
  return {true, static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow,
          data.ftLastWriteTime};
}

}  // namespace

struct WrittenFiles::Noted {
  std::vector<std::wstring> paths;
  FileState first;
};

WrittenFiles::WrittenFiles(const CommandOutputs& outputs) : noted_(std::make_unique<Noted>()) {
  for (const std::string& path : outputs) {
    if (!path.empty() && path.find('\0') == std::string::npos) {
      noted_->paths.push_back(WideFromUtf8(path));
    }
  }
  if (!noted_->paths.empty()) noted_->first = StateOf(noted_->paths.front());
}

WrittenFiles::~WrittenFiles() = default;

void WrittenFiles::RemoveIfChanged() const {
  if (noted_->paths.empty() || StateOf(noted_->paths.front()) == noted_->first) return;
  for (const std::wstring& path : noted_->paths) system_calls.DeleteFileW(path.c_str());
}

}  // namespace velm
