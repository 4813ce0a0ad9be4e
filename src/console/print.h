#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace velm {

// Plain output: the text, then a carriage return and a line feed.
void PrintLine(Console& console, std::string_view text);
void PrintText(Console& console, std::string_view text);
void EmptyLine(Console& console);
void Beep(Console& console);
// The number in the number format, the line left open.
void PrintNumber(Console& console, std::int32_t number);
// The number in the number format, then the line end.
void PrintNumberLine(Console& console, std::int32_t number);

// The digits (a minus sign first when negative) and one blank.
std::string FormatNumber(std::int32_t number);

// A blank as plain output, then the message in bright white at the cursor,
// which stays right behind it: each step of the make is shown so.
void StatusText(Console& console, std::string_view message);

// "Error:  Cannot find " and the name, as a line: a file the script names
// is missing.
void PrintMissingFile(Console& console, const std::string& name);

// One look at the keyboard (it takes at most one key): whether it gave
// Escape.
bool EscapePressed(Console& console);

}  // namespace velm
