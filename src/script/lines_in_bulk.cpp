#include "script/lines_in_bulk.h"

#include <algorithm>

namespace velm {

namespace {

constexpr unsigned char kCarriageReturn = '\r';
constexpr unsigned char kLineFeed = '\n';
constexpr unsigned char kCtrlZ = 0x1A;

// The loops below test every byte of a block or chunk alike, without a
// branch or an early end inside, so that compilers turn them into vector
// compares of many bytes at once; only the loops around them test the
// outcome. Bytes are taken unsigned, so those above 127 compare as they are.

// Bytes tested at once before the outcome is looked at: a stretch, and
// where a stretch holds something unusual, the blocks it is made of, so
// that the pass stops near it.
constexpr std::size_t kStretchSize = 512;
constexpr std::size_t kBlockSize = 64;
// Line feeds counted in one byte-sized sum: below 256, and a multiple of
// every vector width.
constexpr std::size_t kCountChunk = 240;

// A byte of the key as a text byte may stand for it: a capital letter in
// either case (setting the case bit folds both onto one value), any other
// byte as it is. The test may let through bytes the key cannot match; the
// lines it stops at are read by the line rules.
struct KeyByte {
  unsigned char fold_bit;
  unsigned char folded;

  static KeyByte Of(char key_byte) {
    const unsigned char byte = static_cast<unsigned char>(key_byte);
    const unsigned char fold_bit = byte >= 'A' && byte <= 'Z' ? 0x20 : 0;
    return {fold_bit, static_cast<unsigned char>(byte | fold_bit)};
  }
};

// Where the key may begin: its first, next to last and last bytes are
// tested, which in program text rules out nearly every place.
struct KeyStarts {
  KeyByte first;
  KeyByte next_to_last;
  KeyByte last;
  std::size_t next_to_last_offset;
  std::size_t last_offset;

  static KeyStarts Of(std::string_view key) {
    const std::size_t last_offset = key.size() - 1;
    const std::size_t next_to_last_offset = last_offset == 0 ? 0 : last_offset - 1;
    return {KeyByte::Of(key.front()), KeyByte::Of(key[next_to_last_offset]),
            KeyByte::Of(key.back()), next_to_last_offset, last_offset};
  }
};

// Whether the kSize bytes from block on hold one that the line feeds cannot
// account for: a Ctrl-Z, a carriage return that no line feed follows, or a
// place where the key may begin. Bytes up to key.last_offset (at least one)
// behind them are read.
template <std::size_t kSize>
bool HoldsUnusual(const unsigned char* block, const KeyStarts& key) {
  const KeyByte first = key.first;
  const KeyByte next_to_last = key.next_to_last;
  const KeyByte last = key.last;
  const unsigned char* const at_next_to_last = block + key.next_to_last_offset;
  const unsigned char* const at_last = block + key.last_offset;
  unsigned char unusual = 0;
  for (std::size_t i = 0; i < kSize; ++i) {
    const unsigned char byte = block[i];
    unusual |= (byte == kCtrlZ) | ((byte == kCarriageReturn) & (block[i + 1] != kLineFeed)) |
               (((byte | first.fold_bit) == first.folded) &
                ((at_next_to_last[i] | next_to_last.fold_bit) == next_to_last.folded) &
                ((at_last[i] | last.fold_bit) == last.folded));
  }
  return unusual != 0;
}

int CountLineFeeds(const unsigned char* bytes, std::size_t count) {
  int total = 0;
  for (; count >= kCountChunk; bytes += kCountChunk, count -= kCountChunk) {
    unsigned char in_chunk = 0;
    for (std::size_t i = 0; i < kCountChunk; ++i) in_chunk += bytes[i] == kLineFeed;
    total += in_chunk;
  }
  for (std::size_t i = 0; i < count; ++i) total += bytes[i] == kLineFeed;
  return total;
}

}  // namespace

// In blocks that hold nothing unusual every carriage return is followed by
// a line feed, so each line ends at a line feed, alone or as the byte its
// carriage return takes along, and no line feed stands inside a line: the
// line feeds are the lines. A line whose carriage return is the last
// block's last byte is left for later: its line feed stands behind.
PassableLines LinesWithoutKey(std::string_view bytes, std::string_view key) {
  const KeyStarts key_starts = KeyStarts::Of(key);
  const std::size_t behind = std::max<std::size_t>(key_starts.last_offset, 1);
  const unsigned char* const data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t usual = 0;
  while (usual + kStretchSize + behind <= bytes.size() &&
         !HoldsUnusual<kStretchSize>(data + usual, key_starts)) {
    usual += kStretchSize;
  }
  while (usual + kBlockSize + behind <= bytes.size() &&
         !HoldsUnusual<kBlockSize>(data + usual, key_starts)) {
    usual += kBlockSize;
  }
  const int lines = CountLineFeeds(data, usual);
  if (lines == 0) return {};
  return {bytes.rfind(static_cast<char>(kLineFeed), usual - 1) + 1, lines};
}

}  // namespace velm
