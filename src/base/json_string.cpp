#include "base/json_string.h"

#include <cstddef>

namespace velm {

namespace {

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 sequence that starts at a byte above
// 127, or 0 when none does. The lead byte decides how many continuation
// bytes follow and the range of the first of them: that range is what
// excludes overlong forms (E0, F0), surrogates (ED) and code points above
// U+10FFFF (F4); C0, C1 and F5 to FF lead nothing.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (InRange(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (InRange(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (InRange(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  if (!InRange(static_cast<unsigned char>(text[at + 1]), second_low, second_high)) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!InRange(static_cast<unsigned char>(text[at + i]), 0x80, 0xBF)) return 0;
  }
  return length;
}

void AppendUnicodeEscape(std::string& out, unsigned char byte) {
  constexpr char kHex[] = "0123456789abcdef";
  out += "\\u00";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

}  // namespace

// Bytes written as they are go out in runs, not one at a time: a database
// of 10,000 modules is megabytes, made again on every run that asks for it.
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  std::size_t run_start = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      ++at;
      continue;
    }
    if (byte >= 0x80) {
      if (const std::size_t length = Utf8SequenceLength(text, at); length != 0) {
        at += length;
        continue;
      }
    }
    out.append(text, run_start, at - run_start);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else {
      AppendUnicodeEscape(out, byte);
    }
    run_start = ++at;
  }
  out.append(text, run_start, at - run_start);
  out += '"';
}

}  // namespace velm
