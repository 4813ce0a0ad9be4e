/*
 * Maps a PC text attribute to a Windows console one, falling back on the console's own.
 */
#include "platform/windows/console_attribute.h"

#include <windows.h>

namespace velm {

namespace {

constexpr int kNormalAttribute = 7;
// Bit 7 is left out: the console would show it as a bright background, not as blinking.
constexpr int kColourBits = 0x7F;
constexpr int kBackgroundBits = 0x70;

}  // namespace

std::uint16_t ConsoleAttribute(int attribute, std::uint16_t own, bool colour) {
  const int value = attribute & 0xFF;
  if (value == kNormalAttribute) return own;
  if (colour) return static_cast<std::uint16_t>(value & kColourBits);
  std::uint16_t shown = own;
  if ((value & FOREGROUND_INTENSITY) != 0) shown |= FOREGROUND_INTENSITY;
  if ((value & kBackgroundBits) != 0) shown |= COMMON_LVB_REVERSE_VIDEO;
  return shown;
}

}  // namespace velm
