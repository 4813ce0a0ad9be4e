#include "platform/parts/spill_file.h"

#include <algorithm>

namespace velm {

// How a spill goes from part to part, the same on every system; a part is
// opened, written, read and closed by the system's own code.

std::unique_ptr<SpillFile> SpillFile::Create() {
  std::unique_ptr<SpillFile> spill(new SpillFile());
  if (!spill->OpenNext()) return nullptr;
  return spill;
}

SpillFile::~SpillFile() {
  for (const Part& part : parts_) Close(part);
}

std::size_t SpillFile::Write(std::string_view bytes) {
  std::size_t kept = 0;
  for (;;) {
    kept += WriteToLast(bytes.substr(kept));
    // A folder whose disk is full hands on to the next.
    if (kept == bytes.size() || !OpenNext()) return kept;
  }
}

std::int64_t SpillFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t count) {
  for (const Part& part : parts_) {
    if (offset < part.size) {
      const auto wanted =
          static_cast<std::size_t>(std::min<std::uint64_t>(count, part.size - offset));
      return ReadPart(part, offset, buffer, wanted);
    }
    offset -= part.size;
  }
  return 0;
}

}  // namespace velm
