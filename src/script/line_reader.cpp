#include "script/line_reader.h"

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

// Takes up to one piece into text and leaves the read position where the
// next piece begins.
PieceEnd ReadPiece(MakeState& state, std::string& text) {
  const std::string_view piece = state.ScriptInput.Ahead(state.platform, kPieceSize);
  if (piece.empty()) {
    if (state.ScriptInput.ReadFailed()) StopUnreadable(state);
    text.clear();
    return PieceEnd::kEndOfFile;
  }
  const char* const begin = piece.data();
  const char* const end = begin + piece.size();
  const char* const line_end = FindLineEnd(begin, end);
  if (line_end != end) {
    text.assign(begin, line_end);
    // A carriage return takes the byte after it along, whatever it is; a
    // line feed alone is consumed alone.
    const std::size_t consumed = *line_end == kCarriageReturn ? 2 : 1;
    state.ScriptInput.Advance(static_cast<std::size_t>(line_end - begin) + consumed);
    return PieceEnd::kLineEnd;
  }
  const char* const ctrl_z = FindCtrlZ(begin, end);
  if (ctrl_z != end) {
    text.assign(begin, ctrl_z);
    state.ScriptInput.Advance(static_cast<std::size_t>(ctrl_z - begin) + 2);
    return PieceEnd::kLineEnd;
  }
  text.assign(begin, end);
  state.ScriptInput.Advance(piece.size());
  return PieceEnd::kContinued;
}

}  // namespace

void OpenScript(MakeState& state) {
  state.ScriptInput.Reset();
  if (!state.platform.OpenInputFile(state.WorkText)) StopUnreadable(state);
}

void ReadPhysicalLine(MakeState& state) {
  PieceEnd piece_end = ReadPiece(state, state.LineText);
  while (piece_end == PieceEnd::kContinued) {
    piece_end = ReadPiece(state, state.WorkText);
    state.LineText += state.WorkText;
  }
  state.AtEndOfFile = piece_end == PieceEnd::kEndOfFile;
  ++state.LineNumber;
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
