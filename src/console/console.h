#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/make_state.h"

namespace velm {

// Plain output: bytes to standard output, unchanged; line ends are CR LF.
void PrintLine(MakeState& state, std::string_view text);
void PrintText(MakeState& state, std::string_view text);
void EmptyLine(MakeState& state);
void Beep(MakeState& state);
void PrintNumber(MakeState& state, std::int32_t number);
void PrintNumberLine(MakeState& state, std::int32_t number);

// The digits (a minus sign first when negative) and one blank.
std::string FormatNumber(std::int32_t number);

// SetCursor to row ScreenRow, column 1.
void CursorToRow(MakeState& state);
// Clears the screen, draws the banner line and the rule, cursor to row 6.
void BannerScreen(MakeState& state);
// A blank, then MessageText in HighAttr at the cursor.
void StatusText(MakeState& state);
// MessageText and TerminatedText as status text, a line end, end of run.
[[noreturn]] void FatalStop(MakeState& state);
// One look at the keyboard; Escape ends the run.
void EscapeCheck(MakeState& state);
// One look at the keyboard (it takes at most one key): whether it gave Escape.
bool EscapeWaiting(MakeState& state);
// The stop the Escape key asks for.
[[noreturn]] void EscapeStop(MakeState& state);

// The banner line of row 1, exactly 80 characters.
inline constexpr std::string_view kBannerLine =
    " Version 1.24                     Tallowforge                      "
    "Apr 12, 1992 ";

}  // namespace velm
