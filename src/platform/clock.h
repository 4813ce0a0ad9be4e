#pragma once

#include <cstdint>

namespace velm {

using Ticks = std::int32_t;

// The run's timer.
class Clock {
 public:
  virtual ~Clock() = default;
  // About 18.2 ticks a second; wraps as a signed 32-bit count.
  virtual Ticks TickCount() = 0;
  // Microseconds of the same monotonic clock, from an arbitrary origin:
  // only differences count. Never wraps (292,000 years).
  virtual std::int64_t Microseconds() = 0;
};

}  // namespace velm
