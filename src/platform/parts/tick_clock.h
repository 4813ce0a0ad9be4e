#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace velm {

// The PC timer's rate: 1193182 / 65536 ticks a second, about 18.2.
inline constexpr std::uint64_t kTickNumerator = 1193182;
inline constexpr std::uint64_t kTickDenominator = 65536;

// The ticks in a span of a monotonic clock, wrapped to 32 bits.
Ticks TicksFromClock(std::int64_t seconds, std::int64_t nanoseconds);

}  // namespace velm
