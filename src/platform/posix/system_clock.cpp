#include "platform/parts/system_clock.h"

#include <ctime>

#include "platform/parts/tick_clock.h"

namespace velm {

Ticks SystemClock::TickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return TicksFromClock(now.tv_sec, now.tv_nsec);
}

}  // namespace velm
