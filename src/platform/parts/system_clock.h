#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace velm {

// The system's monotonic clock, which has no midnight wrap.
class SystemClock final : public Clock {
 public:
  Ticks TickCount() override;
  std::int64_t Microseconds() override;
};

}  // namespace velm
