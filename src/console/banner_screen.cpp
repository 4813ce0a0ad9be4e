#include "console/banner_screen.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/version.h"

namespace velm {

namespace {

constexpr int kBannerAttribute = 112;  // black on light grey
constexpr int kNormalAttribute = 7;
// Code page 437's single horizontal line.
constexpr char kHorizontalLine = '\xC4';

// The banner line of row 1 holds three fields: the version from column 1,
// the maker from column 35 and the date at the right edge.
constexpr std::string_view kVersionLabel = " Version ";
constexpr std::size_t kVersionWidth = 34;
constexpr std::string_view kMaker = "Tallowforge";
constexpr std::size_t kMakerWidth = 33;
constexpr std::string_view kDate = "Apr 12, 1992 ";
constexpr std::size_t kBannerWidth = kVersionWidth + kMakerWidth + kDate.size();

static_assert(kBannerWidth == 80, "the banner fills one row of 80 columns");
static_assert(kVersionLabel.size() + kVersion.size() < kVersionWidth,
              "the version leaves a blank before the maker");

constexpr std::array<char, kBannerWidth> ComposeBannerLine() {
  std::array<char, kBannerWidth> line{};
  line.fill(' ');
  const auto put = [&line](std::size_t column, std::string_view text) {
    std::copy(text.begin(), text.end(), line.begin() + column);
  };
  put(0, kVersionLabel);
  put(kVersionLabel.size(), kVersion);
  put(kVersionWidth, kMaker);
  put(kVersionWidth + kMakerWidth, kDate);
  return line;
}

constexpr std::array<char, kBannerWidth> kBannerLine = ComposeBannerLine();

}  // namespace

void BannerScreen(Console& console) {
  console.ClearScreen();
  console.ScreenWrite(1, 1, kBannerAttribute, std::string_view(kBannerLine.data(), kBannerWidth));
  console.ScreenWrite(4, 1, kNormalAttribute, std::string(80, kHorizontalLine));
  console.SetCursor(6, 1);
}

}  // namespace velm
