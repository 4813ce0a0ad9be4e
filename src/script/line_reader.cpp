#include "script/line_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "base/ascii.h"
#include "base/text_routines.h"
#include "script/lines_in_bulk.h"

namespace velm {

namespace {

constexpr std::size_t kPieceSize = 128;
// The bytes a pass over lines in bulk asks for before it starts: far more
// than a line of program text, far less than the window.
constexpr std::size_t kBulkMinimum = 4096;
// The most lines read one by one between passes in bulk.
constexpr int kMostLinesAfterAMiss = 64;
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kCtrlZ = '\x1A';

// The first carriage return or line feed in [begin, end), or end.
const char* FindLineEnd(const char* begin, const char* end) {
  const std::size_t length = static_cast<std::size_t>(end - begin);
  const void* carriage_return = std::memchr(begin, kCarriageReturn, length);
  const std::size_t before_it =
      carriage_return ? static_cast<std::size_t>(static_cast<const char*>(carriage_return) - begin)
                      : length;
  const void* line_feed = std::memchr(begin, kLineFeed, before_it);
  if (line_feed) return static_cast<const char*>(line_feed);
  return carriage_return ? static_cast<const char*>(carriage_return) : end;
}

const char* FindCtrlZ(const char* begin, const char* end) {
  const void* found = std::memchr(begin, kCtrlZ, static_cast<std::size_t>(end - begin));
  return found ? static_cast<const char*>(found) : end;
}

}  // namespace

ScriptReader::ScriptReader(Files& files, std::string script_file, char comment_mark)
    : files_(files), script_file_(std::move(script_file)), comment_mark_(comment_mark) {}

Stop ScriptReader::Unreadable() const { return Stop::Fatal("Cannot read " + script_file_); }

MaybeStop ScriptReader::Open() {
  input_.Reset();
  input_file_ = files_.OpenInputFile(script_file_);
  if (!input_file_) return Unreadable();
  return std::nullopt;
}

// Takes the next piece and leaves the read position where the piece after
// it begins.
OrStop<ScriptReader::Piece> ScriptReader::NextPiece() {
  const std::string_view ahead = input_.Ahead(*input_file_, kPieceSize);
  if (ahead.empty()) {
    if (input_.ReadFailed()) return Unreadable();
    return Piece{std::string_view(), PieceEnd::kEndOfFile};
  }
  const char* const begin = ahead.data();
  const char* const end = begin + ahead.size();
  const char* const line_end = FindLineEnd(begin, end);
  if (line_end != end) {
    // A carriage return takes the byte after it along, whatever it is; a
    // line feed alone is consumed alone.
    const std::size_t consumed = *line_end == kCarriageReturn ? 2 : 1;
    input_.Advance(static_cast<std::size_t>(line_end - begin) + consumed);
    return Piece{std::string_view(begin, static_cast<std::size_t>(line_end - begin)),
                 PieceEnd::kLineEnd};
  }
  const char* const ctrl_z = FindCtrlZ(begin, end);
  if (ctrl_z != end) {
    input_.Advance(static_cast<std::size_t>(ctrl_z - begin) + 2);
    return Piece{std::string_view(begin, static_cast<std::size_t>(ctrl_z - begin)),
                 PieceEnd::kLineEnd};
  }
  input_.Advance(ahead.size());
  return Piece{ahead, PieceEnd::kContinued};
}

// Every call counts one line, the one that meets the end of the file
// included.
void ScriptReader::EndPhysicalLine(PieceEnd last_piece_end) {
  at_end_of_file_ = last_piece_end == PieceEnd::kEndOfFile;
  ++line_number_;
}

OrStop<std::string> ScriptReader::ReadPhysicalLine() {
  std::string line;
  if (MaybeStop stop = ReadPhysicalLineInto(line)) return *stop;
  return line;
}

MaybeStop ScriptReader::ReadPhysicalLineInto(std::string& line) {
  line.clear();
  for (;;) {
    OrStop<Piece> piece = NextPiece();
    if (piece.stopped()) return piece.stop();
    line.append(piece->text);
    if (piece->end != PieceEnd::kContinued) {
      EndPhysicalLine(piece->end);
      return std::nullopt;
    }
  }
}

OrStop<bool> ScriptReader::SearchPhysicalLine(std::string_view key) {
  // What is held of the line: the bytes a key that spans pieces may have
  // begun in, one fewer than the key has.
  std::string held;
  const std::size_t carry_length = key.empty() ? 0 : key.size() - 1;
  bool found = false;
  for (;;) {
    OrStop<Piece> piece = NextPiece();
    if (piece.stopped()) return piece.stop();
    const std::string_view text = piece->text;
    if (!found) {
      if (held.empty()) {
        found = FindKeyword(text, key) != 0;
        if (piece->end == PieceEnd::kContinued) {
          held.assign(text.substr(text.size() - std::min(text.size(), carry_length)));
        }
      } else {
        held += text;
        found = FindKeyword(held, key) != 0;
        held.erase(0, held.size() - std::min(held.size(), carry_length));
      }
    }
    if (piece->end != PieceEnd::kContinued) {
      EndPhysicalLine(piece->end);
      return found;
    }
  }
}

// Where a pass in bulk takes nothing, the next lines are read one by one,
// and more of them each time it takes nothing again: in a file whose lines
// all end with a carriage return alone, a pass tried at every line made
// the search an eighth slower than reading each line by its pieces.
OrStop<bool> ScriptReader::FindLineHolding(std::string_view key) {
  int lines_before_bulk = 0;
  int lines_after_a_miss = 1;
  for (;;) {
    if (lines_before_bulk == 0 && !key.empty()) {
      const PassableLines passable =
          LinesWithoutKey(input_.Buffered(*input_file_, kBulkMinimum), key);
      if (passable.lines != 0) {
        input_.Advance(passable.bytes);
        line_number_ += passable.lines;
        at_end_of_file_ = false;
        lines_after_a_miss = 1;
        continue;
      }
      lines_before_bulk = lines_after_a_miss;
      lines_after_a_miss = std::min(2 * lines_after_a_miss, kMostLinesAfterAMiss);
    }
    OrStop<bool> holds_key = SearchPhysicalLine(key);
    if (holds_key.stopped() || *holds_key || at_end_of_file_) return holds_key;
    if (lines_before_bulk > 0) --lines_before_bulk;
  }
}

OrStop<std::string> ScriptReader::ReadScriptLine() {
  std::string_view line;
  do {
    if (MaybeStop stop = ReadPhysicalLineInto(physical_line_)) return *stop;
    line = Trimmed(physical_line_, " ");
  } while (line.empty() && !at_end_of_file_);

  if (line.empty() || line.front() != comment_mark_) return Stop::LineError(line_number_);

  // The trailing comment begins at the next comment mark.
  const std::string_view content = line.substr(1);
  return std::string(Trimmed(content.substr(0, content.find(comment_mark_)), " "));
}

}  // namespace velm
