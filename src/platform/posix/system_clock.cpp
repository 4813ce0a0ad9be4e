/*
 * Reads CLOCK_MONOTONIC afresh on each call, as ticks or as whole microseconds, so setting the
 * wall clock does not shift either result.
 */
#include "platform/parts/system_clock.h"

#include <ctime>

#include "platform/parts/tick_clock.h"

namespace velm {

Ticks SystemClock::TickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return TicksFromClock(now.tv_sec, now.tv_nsec);
}

std::int64_t SystemClock::Microseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace velm
