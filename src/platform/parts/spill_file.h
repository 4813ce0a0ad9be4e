#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/captured_output.h"

namespace velm {

// A temporary file no name leads to, gone when velm lets it go, whatever
// ends velm: POSIX: O_TMPFILE in the current directory (the disk the build
// writes to, where /tmp may be memory), else in /tmp, else a file made there
// under a name of its own and unlinked at once; Windows: a file in the
// temporary folder with FILE_FLAG_DELETE_ON_CLOSE that no one else may open.
class SpillFile final : public OutputSpill {
 public:
  // None when the system gives no such file.
  static std::unique_ptr<SpillFile> Create();
  ~SpillFile() override;
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  std::size_t Write(std::string_view bytes) override;
  std::int64_t ReadAt(std::uint64_t offset, char* buffer, std::size_t count) override;

 private:
  explicit SpillFile(std::intptr_t handle) : handle_(handle) {}

  std::intptr_t handle_;    // the system's descriptor or handle of the file
  std::uint64_t size_ = 0;  // where the next bytes go
};

}  // namespace velm
