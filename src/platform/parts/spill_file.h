#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/captured_output.h"

namespace velm {

// A temporary file no name leads to, gone when velm lets it go, whatever
// ends velm: POSIX: O_TMPFILE in the current directory (the disk the build
// writes to, where /tmp may be memory), else in /tmp, else a file made there
// under a name of its own and unlinked at once; Windows: a file in the
// temporary folder with FILE_FLAG_DELETE_ON_CLOSE that no one else may open.
// When the folder's disk fills up, the bytes go on in a file in the next
// folder, if there is one.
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
  // One file of the spill: the system's descriptor or handle, and how many
  // bytes it holds.
  struct Part {
    std::intptr_t handle;
    std::uint64_t size = 0;
  };

  SpillFile() = default;
  // Opens the file in the next folder not tried yet; false when none is
  // left that gives one.
  bool OpenNext();
  // Appends to the last part; how many bytes it took.
  std::size_t WriteToLast(std::string_view bytes);
  // Reads from one part at an offset of its own.
  static std::int64_t ReadPart(const Part& part, std::uint64_t offset, char* buffer,
                               std::size_t count);
  static void Close(const Part& part);

  std::vector<Part> parts_;
  std::size_t next_folder_ = 0;
};

}  // namespace velm
