#include "console/banner_screen.h"

#include <string>

namespace velm {

namespace {

constexpr int kBannerAttribute = 112;  // black on light grey
constexpr int kNormalAttribute = 7;
// Code page 437's single horizontal line.
constexpr char kHorizontalLine = '\xC4';

}  // namespace

void BannerScreen(Console& console) {
  console.ClearScreen();
  console.ScreenWrite(1, 1, kBannerAttribute, kBannerLine);
  console.ScreenWrite(4, 1, kNormalAttribute, std::string(80, kHorizontalLine));
  console.SetCursor(6, 1);
}

}  // namespace velm
