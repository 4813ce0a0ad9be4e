#include "console/print.h"

namespace velm {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kHighAttribute = 15;  // bright white on black
constexpr int kEscape = 27;

}  // namespace

void PrintLine(Console& console, std::string_view text) {
  console.WriteText(text);
  console.WriteBytes(kLineEnd);
}

void PrintText(Console& console, std::string_view text) { console.WriteText(text); }

void EmptyLine(Console& console) { console.WriteBytes(kLineEnd); }

void Beep(Console& console) { console.WriteBytes("\a"); }

std::string FormatNumber(std::int32_t number) {
  // Widened first so that the most negative value has a magnitude too.
  std::string text = std::to_string(static_cast<std::int64_t>(number));
  text += ' ';
  return text;
}

void PrintNumber(Console& console, std::int32_t number) { console.WriteText(FormatNumber(number)); }

void PrintNumberLine(Console& console, std::int32_t number) {
  PrintLine(console, FormatNumber(number));
}

void StatusText(Console& console, std::string_view message) {
  console.WriteText(" ");
  // The platform places the message at the cursor itself, so velm never has
  // to ask a terminal where its cursor is.
  console.WriteAtCursor(message, kHighAttribute);
}

bool EscapePressed(Console& console) { return console.KeyPoll() == kEscape; }

void PrintMissingFile(Console& console, const std::string& name) {
  PrintText(console, "Error:  Cannot find ");
  PrintLine(console, name);
}

}  // namespace velm
