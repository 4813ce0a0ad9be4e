#include "platform/windows/file_identity.h"

#include "platform/windows/system_calls.h"

namespace velm {

std::optional<DiskFile> RegularDiskFile(HANDLE file) {
  if (system_calls.GetFileType(file) != FILE_TYPE_DISK) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!system_calls.GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  return DiskFile{{info.dwVolumeSerialNumber,
                   static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow},
                  info.dwFileAttributes,
                  info.nNumberOfLinks};
}

}  // namespace velm
