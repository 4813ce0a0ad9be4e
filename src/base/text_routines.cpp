#include "base/text_routines.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/byte_lanes.h"

namespace velm {

namespace {

int Length(std::string_view text) { return static_cast<int>(text.size()); }

// Which text bytes may stand for one key byte. A text byte upper-cases to
// a capital letter exactly when it is that letter in either case, so
// setting the case bit folds both onto one value; any other key byte is
// compared as it is (a small letter in the key then lets through candidates
// that the full compare turns down, as no upper-cased byte is one).
struct KeyByteTest {
  ByteLanes fold_bits;
  unsigned char folded;

  static KeyByteTest For(char key_byte) {
    const unsigned char fold_bit = key_byte >= 'A' && key_byte <= 'Z' ? 0x20 : 0;
    return {Broadcast(fold_bit), static_cast<unsigned char>(key_byte | fold_bit)};
  }

  // The high bit set in the lanes whose byte may stand for the key byte.
  ByteLanes Candidates(ByteLanes lanes) const { return LanesHolding(lanes | fold_bits, folded); }
};

bool KeyStandsAt(std::string_view text, std::size_t start, std::string_view key) {
  return std::equal(
      key.begin(), key.end(), text.begin() + static_cast<std::ptrdiff_t>(start),
      [](char key_byte, char text_byte) { return UpperAscii(text_byte) == key_byte; });
}

}  // namespace

int FindText(std::string_view text, std::string_view pattern, int start) {
  const int length = Length(text);
  if (start < 1 || start > length) return 0;
  if (pattern.empty()) return start;
  const std::string_view::size_type hit = text.find(pattern, start - 1);
  return hit == std::string_view::npos ? 0 : static_cast<int>(hit) + 1;
}

std::string ExtractText(std::string_view text, int start, int count) {
  const int length = Length(text);
  if (start < 1 || start > length || count <= 0) return std::string();
  return std::string(text.substr(start - 1, count));
}

std::string ExtractText(std::string_view text, int start) {
  if (start < 1 || start > Length(text)) return std::string();
  return std::string(text.substr(start - 1));
}

int FindKeyword(std::string_view text, std::string_view key) {
  // The edges as FindText has them for a search from position 1.
  if (text.empty()) return 0;
  if (key.empty()) return 1;
  if (key.size() > text.size()) return 0;
  const std::size_t start_count = text.size() - key.size() + 1;
  if (start_count < kLaneCount) {
    for (std::size_t start = 0; start < start_count; ++start) {
      if (KeyStandsAt(text, start, key)) return static_cast<int>(start) + 1;
    }
    return 0;
  }
  // Eight starts at a time, the last eight overlapping those before them
  // (starts that failed once fail again): only where both the first and the
  // last key byte may stand is the key compared in full.
  const KeyByteTest first = KeyByteTest::For(key.front());
  const KeyByteTest last = KeyByteTest::For(key.back());
  const std::size_t last_word = start_count - kLaneCount;
  for (std::size_t word = 0;; word = std::min(word + kLaneCount, last_word)) {
    const char* const bytes = text.data() + word;
    if ((first.Candidates(LoadLanes(bytes)) & last.Candidates(LoadLanes(bytes + key.size() - 1))) !=
        0) {
      for (std::size_t start = word; start < word + kLaneCount; ++start) {
        if (KeyStandsAt(text, start, key)) return static_cast<int>(start) + 1;
      }
    }
    if (word == last_word) return 0;
  }
}

std::string GetToken(std::string_view text, std::string_view delimiter, int& position) {
  if (position < 1) position = 1;
  const int length = Length(text);
  if (position > length) {
    position = length + 1;
    return std::string();
  }
  int end = FindText(text, delimiter, position);
  if (end == 0) end = length + 1;
  std::string token;
  if (position < end) token.assign(text.substr(position - 1, end - position));
  position = end + Length(delimiter);
  return token;
}

std::string NextWord(std::string_view text, int& position) {
  std::string word;
  do {
    word = GetToken(text, " ", position);
  } while (word.empty() && position <= Length(text));
  return word;
}

}  // namespace velm
