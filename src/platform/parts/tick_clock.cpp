#include "platform/parts/tick_clock.h"

namespace velm {

Ticks TicksFromClock(std::int64_t seconds, std::int64_t nanoseconds) {
  constexpr std::uint64_t kNanosPerSecond = 1000000000;
  // floor((seconds + nanoseconds / 1e9) * numerator / denominator), split
  // so that no product exceeds 64 bits; only the low 32 bits are kept, and
  // unsigned arithmetic wraps without undefined behaviour.
  const auto secs = static_cast<std::uint64_t>(seconds);
  const auto nanos = static_cast<std::uint64_t>(nanoseconds);
  const std::uint64_t whole = secs / kTickDenominator * kTickNumerator;
  const std::uint64_t rest = secs % kTickDenominator * kTickNumerator;
  const std::uint64_t fraction =
      (rest % kTickDenominator * kNanosPerSecond + nanos * kTickNumerator) /
      (kTickDenominator * kNanosPerSecond);
  const std::uint64_t ticks = whole + rest / kTickDenominator + fraction;
  return static_cast<Ticks>(static_cast<std::uint32_t>(ticks));
}

}  // namespace velm
