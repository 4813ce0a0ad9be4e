/*
 * Sends text, line ends, the bell and formatted numbers out through the platform's WritePlain.
 */
#include <string>

#include "console/console.h"

namespace velm {

void PrintLine(MakeState& state, std::string_view text) {
  // Joined first, so the text and its line end go out in one WritePlain call.
  std::string line(text);
  line += "\r\n";
  state.platform.WritePlain(line);
}

void PrintText(MakeState& state, std::string_view text) {
  state.platform.WritePlain(text);
}

void EmptyLine(MakeState& state) { state.platform.WritePlain("\r\n"); }

void Beep(MakeState& state) { state.platform.WritePlain("\a"); }

std::string FormatNumber(std::int32_t number) {
  // Widened first so that the most negative value has a magnitude too.
  std::int64_t value = number;
  std::string text = std::to_string(value);
  // The blank belongs to the result: -5 gives "-5 ", and PrintNumberLine keeps it before the CR
  // LF.
  text += ' ';
  return text;
}

void PrintNumber(MakeState& state, std::int32_t number) {
  state.platform.WritePlain(FormatNumber(number));
}

void PrintNumberLine(MakeState& state, std::int32_t number) {
  PrintLine(state, FormatNumber(number));
}

}  // namespace velm
