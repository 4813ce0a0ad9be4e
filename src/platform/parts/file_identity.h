#pragma once

#include <cstdint>

namespace velm {

// What makes a file the same file under any of its names: the device or
// volume it is on and its number there.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

}  // namespace velm
