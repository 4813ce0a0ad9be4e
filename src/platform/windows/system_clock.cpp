#include "platform/parts/system_clock.h"

#include <windows.h>

#include "platform/parts/tick_clock.h"

namespace velm {

// Milliseconds since the system started.
Ticks SystemClock::TickCount() {
  const ULONGLONG milliseconds = GetTickCount64();
  return TicksFromClock(static_cast<std::int64_t>(milliseconds / 1000),
                        static_cast<std::int64_t>(milliseconds % 1000) * 1000000);
}

// The performance counter: finer than the tick count's milliseconds.
std::int64_t SystemClock::Microseconds() {
  LARGE_INTEGER frequency{};
  LARGE_INTEGER count{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&count);
  // Split, so that the product stays within 64 bits however long the
  // system has run.
  const std::int64_t per_second = frequency.QuadPart;
  return count.QuadPart / per_second * 1000000 + count.QuadPart % per_second * 1000000 / per_second;
}

}  // namespace velm
