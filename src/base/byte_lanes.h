#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velm {

// Eight bytes of a text tested at once as the lanes of one 64-bit word, so
// that the keyword search over every line ahead of the script passes over
// the bytes that cannot matter without a test per byte. No carry crosses a
// lane, so each test gives the same answer whatever the byte order.
using ByteLanes = std::uint64_t;
constexpr std::size_t kLaneCount = sizeof(ByteLanes);

inline ByteLanes LoadLanes(const char* bytes) {
  ByteLanes lanes;
  std::memcpy(&lanes, bytes, kLaneCount);
  return lanes;
}

// Every lane holding byte.
constexpr ByteLanes Broadcast(unsigned char byte) { return 0x0101010101010101u * byte; }

// The high bit set in exactly the lanes that are zero: adding 0x7F to a
// lane's low seven bits reaches its high bit unless they are all clear.
constexpr ByteLanes ZeroLanes(ByteLanes lanes) {
  const ByteLanes low_bits = Broadcast(0x7F);
  return ~(((lanes & low_bits) + low_bits) | lanes | low_bits);
}

// The high bit set in exactly the lanes that hold byte.
constexpr ByteLanes LanesHolding(ByteLanes lanes, unsigned char byte) {
  return ZeroLanes(lanes ^ Broadcast(byte));
}

}  // namespace velm
