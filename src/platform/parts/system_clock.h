#pragma once

#include "platform/clock.h"

namespace velm {

// The system's monotonic clock, which has no midnight wrap.
class SystemClock final : public Clock {
 public:
  Ticks TickCount() override;
};

}  // namespace velm
