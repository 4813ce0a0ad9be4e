#include "script/line_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "console/console.h"
#include "script/input_window.h"
#include "script/strip.h"
#include "script/text_routines.h"

namespace velm {

namespace {

constexpr std::size_t kPieceSize = 128;
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kCtrlZ = '\x1A';

enum class PieceEnd { kEndOfFile, kLineEnd, kContinued };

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

[[noreturn]] void StopUnreadable(MakeState& state) {
  state.MessageText = "Cannot read " + state.ScriptFile;
  FatalStop(state);
}

// One piece of the line: its text, a view into the input that holds until
// the next piece is taken.
struct Piece {
  std::string_view text;
  PieceEnd end;
};

// Takes the next piece and leaves the read position where the piece after
// it begins.
Piece NextPiece(MakeState& state) {
  const std::string_view ahead = state.ScriptInput.Ahead(state.platform, kPieceSize);
  if (ahead.empty()) {
    if (state.ScriptInput.ReadFailed()) StopUnreadable(state);
    return {std::string_view(), PieceEnd::kEndOfFile};
  }
  const char* const begin = ahead.data();
  const char* const end = begin + ahead.size();
  const char* const line_end = FindLineEnd(begin, end);
  if (line_end != end) {
    // A carriage return takes the byte after it along, whatever it is; a
    // line feed alone is consumed alone.
    const std::size_t consumed = *line_end == kCarriageReturn ? 2 : 1;
    state.ScriptInput.Advance(static_cast<std::size_t>(line_end - begin) + consumed);
    return {std::string_view(begin, static_cast<std::size_t>(line_end - begin)),
            PieceEnd::kLineEnd};
  }
  const char* const ctrl_z = FindCtrlZ(begin, end);
  if (ctrl_z != end) {
    state.ScriptInput.Advance(static_cast<std::size_t>(ctrl_z - begin) + 2);
    return {std::string_view(begin, static_cast<std::size_t>(ctrl_z - begin)),
            PieceEnd::kLineEnd};
  }
  state.ScriptInput.Advance(ahead.size());
  return {ahead, PieceEnd::kContinued};
}

// Ends a physical line: every call counts one, the one that meets the end
// of the file included.
void EndPhysicalLine(MakeState& state, PieceEnd last_piece_end) {
  state.AtEndOfFile = last_piece_end == PieceEnd::kEndOfFile;
  ++state.LineNumber;
}

}  // namespace

void OpenScript(MakeState& state) {
  state.ScriptInput.Reset();
  if (!state.platform.OpenInputFile(state.WorkText)) StopUnreadable(state);
}

void ReadPhysicalLine(MakeState& state) {
  Piece piece = NextPiece(state);
  state.LineText.assign(piece.text);
  while (piece.end == PieceEnd::kContinued) {
    piece = NextPiece(state);
    state.WorkText.assign(piece.text);
    state.LineText += state.WorkText;
  }
  EndPhysicalLine(state, piece.end);
}

bool SearchPhysicalLine(MakeState& state, std::string_view key) {
  // What is held of the line: the bytes a key that spans pieces may have
  // begun in, one fewer than the key has.
  std::string& held = state.LineText;
  held.clear();
  const std::size_t carry_length = key.empty() ? 0 : key.size() - 1;
  bool found = false;
  Piece piece = NextPiece(state);
  for (;;) {
    if (!found) {
      if (held.empty()) {
        found = FindKeyword(piece.text, key) != 0;
        if (piece.end == PieceEnd::kContinued) {
          held.assign(piece.text.substr(piece.text.size() -
                                        std::min(piece.text.size(), carry_length)));
        }
      } else {
        held += piece.text;
        found = FindKeyword(held, key) != 0;
        held.erase(0, held.size() - std::min(held.size(), carry_length));
      }
    }
    if (piece.end != PieceEnd::kContinued) break;
    piece = NextPiece(state);
  }
  EndPhysicalLine(state, piece.end);
  return found;
}

void ReadScriptLine(MakeState& state) {
  do {
    ReadPhysicalLine(state);
    Strip(state.LineText, ' ');
  } while (state.LineText.empty() && !state.AtEndOfFile);

  if (state.LineText.empty() || state.LineText.front() != state.CommentMark.front()) {
    EmptyLine(state);
    PrintText(state, "Make error in line ");
    PrintNumberLine(state, state.LineNumber);
    EndRun(state, ExitStatus::kFailure);
  }

  // The trailing comment begins at the next comment mark.
  int comment = FindText(state.LineText, state.CommentMark, 2);
  if (comment == 0) comment = static_cast<int>(state.LineText.size()) + 1;
  state.LineText = ExtractText(state.LineText, 2, comment - 2);
  Strip(state.LineText, ' ');
}

}  // namespace velm
