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

}  // namespace velm
