/*
 * Translates a PC text attribute into one terminal sequence, with or without colours.
 */
#include "platform/terminal/sgr_sequence.h"

#include <array>

namespace velm {

namespace {

constexpr int kNormalAttribute = 7;

// The PC numbers its colours blue-green-red, ANSI red-green-blue.
constexpr std::array<int, 8> kAnsiColourOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

std::string SgrSequence(int attribute, bool colour) {
  int value = attribute & 0xFF;
  if (value == kNormalAttribute) return kSgrReset;
  int foreground = value & 0x07;
  bool bright = (value & 0x08) != 0;
  int background = (value >> 4) & 0x07;
  bool blink = (value & 0x80) != 0;

  // The leading 0 resets first, so nothing of an earlier attribute carries over.
  std::string sgr = "\x1b[0";
  if (colour) {
    // Example: 0x1E is foreground 6, bright, on background 1, which gives "\x1b[0;1;93;44m".
    sgr += bright ? ";1;9" : ";3";
    sgr += std::to_string(kAnsiColourOfPc[foreground]);
    sgr += ";4" + std::to_string(kAnsiColourOfPc[background]);
  } else {
    if (bright) sgr += ";1";
    if (background != 0) sgr += ";7";
  }
  if (blink) sgr += ";5";
  sgr += 'm';
  return sgr;
}

}  // namespace velm
