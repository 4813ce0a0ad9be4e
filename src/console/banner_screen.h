#pragma once

#include <string_view>

#include "platform/console.h"

namespace velm {

// The banner line of row 1, exactly 80 characters.
inline constexpr std::string_view kBannerLine =
    " Version 1.24                     Tallowforge                      "
    "Apr 12, 1992 ";

// Clears the screen, draws the banner line and the rule; later output
// begins at row 6, column 1.
void BannerScreen(Console& console);

}  // namespace velm
