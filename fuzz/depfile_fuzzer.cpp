// Feeds arbitrary bytes to the depfile parser as the depfile of "obj.o",
// whole, a byte at a time, and in pieces whose sizes follow from the bytes.
// Besides the sanitizers it checks what must hold for every input: every
// reading ends alike with the same names, a file that is not ours gives no
// names, no name is empty, the parser holds no more than about the longest
// name it has had to keep, whatever the length of the file, and the names
// of the object, written back the way the compilers write them, read back
// the same.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "depend/depfile_parser.h"

namespace {

using velm::DepfileOutcome;
using velm::DepfileParser;
using velm::PrerequisiteSink;

constexpr std::string_view kObject = "obj.o";

void Require(bool holds) {
  if (!holds) std::abort();
}

struct Parsed {
  DepfileOutcome outcome;
  std::vector<std::string> prerequisites;
};

// The name buffer grows as a string grows, to at most twice what it must
// hold; a small string is held inside the parser.
bool HoldsAtMost(const DepfileParser& parser, std::size_t longest_name) {
  return parser.held_bytes() <= 2 * longest_name + 32;
}

// The sizes of the reads: each call gives the next.
using PieceSizes = std::function<std::size_t()>;

// Reads `bytes` in pieces of the sizes `next_size` gives. It reads on after
// the parser wants no more, which must change nothing.
Parsed Parse(std::string_view bytes, const PieceSizes& next_size) {
  Parsed parsed;
  std::size_t longest = 0;
  DepfileParser parser(kObject);
  const PrerequisiteSink collect = [&](std::string_view name) {
    longest = std::max(longest, name.size());
    // Only the object's names are kept, so the one just complete is the
    // longest the buffer has had to hold, or one before it was.
    Require(HoldsAtMost(parser, longest));
    parsed.prerequisites.emplace_back(name);
    return true;
  };
  std::size_t at = 0;
  std::size_t line_start = 0;
  std::size_t longest_line = 0;
  bool wanted_no_more = false;
  while (at < bytes.size()) {
    const std::string_view piece = bytes.substr(at, next_size());
    const std::size_t names_before = parsed.prerequisites.size();
    const bool wants_more = parser.Feed(piece, collect);
    if (wanted_no_more) Require(!wants_more && parsed.prerequisites.size() == names_before);
    wanted_no_more = !wants_more;
    at += piece.size();
    // A name being read, or one cut short by a fault, lies within one
    // line: no line feed ends up inside a name.
    for (std::size_t i = at - piece.size(); i < at; ++i) {
      if (bytes[i] == '\n') line_start = i + 1;
      longest_line = std::max(longest_line, i + 1 - line_start);
    }
    Require(HoldsAtMost(parser, longest_line));
  }
  parsed.outcome = parser.Finish(collect);
  return parsed;
}

// Sizes from 0 (an empty read) to 8 mostly, now and then up to 4 KiB,
// drawn from a generator seeded with the bytes themselves: the same input
// is always cut the same way, and any change to it cuts it anew.
PieceSizes SizesDrawnFrom(std::string_view bytes) {
  std::uint64_t state = 14695981039346656037u;  // FNV-1a
  for (const char c : bytes) state = (state ^ static_cast<unsigned char>(c)) * 1099511628211u;
  // xorshift never leaves 0, and would cut nothing but empty pieces there
  return [state = state | 1]() mutable {
    state ^= state << 13;  // xorshift64
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<std::size_t>(state % 8 == 0 ? state % 4096 : state % 9);
  };
}

// One name escaped as GCC escapes it.
std::string Escaped(std::string_view name) {
  std::string escaped;
  for (const char c : name) {
    if (c == ' ' || c == '\t' || c == '#') escaped += '\\';
    if (c == '$') escaped += '$';
    escaped += c;
  }
  return escaped;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Parsed parsed = Parse(bytes, [size] { return size; });
  const PieceSizes single_bytes = [] { return std::size_t{1}; };
  for (const PieceSizes& sizes : {single_bytes, SizesDrawnFrom(bytes)}) {
    const Parsed in_pieces = Parse(bytes, sizes);
    Require(in_pieces.outcome == parsed.outcome);
    Require(in_pieces.prerequisites == parsed.prerequisites);
  }

  if (parsed.outcome == DepfileOutcome::kNotOurs) Require(parsed.prerequisites.empty());
  for (const std::string& name : parsed.prerequisites) Require(!name.empty());

  // Written back as one rule, every name ended by a continued line end,
  // right behind it (a name may end in a backslash or a carriage return),
  // and the rule by an empty line.
  std::string written(kObject);
  written += ':';
  for (const std::string& name : parsed.prerequisites) written += " " + Escaped(name) + "\\\n";
  written += '\n';
  const Parsed reread = Parse(written, [&written] { return written.size(); });
  Require(reread.outcome == DepfileOutcome::kComplete);
  Require(reread.prerequisites == parsed.prerequisites);
  return 0;
}
