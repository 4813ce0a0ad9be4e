#include "script/line_reader.h"

#include <algorithm>

#include "console/console.h"
#include "script/strip.h"
#include "script/text_routines.h"

namespace velm {

namespace {

constexpr int kPieceSize = 128;
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kCtrlZ = '\x1A';

enum class PieceEnd { kEndOfFile, kLineEnd, kContinued };

[[noreturn]] void StopUnreadable(MakeState& state) {
  state.MessageText = "Cannot read " + state.ScriptFile;
  FatalStop(state);
}

// Reads up to one piece into text and leaves the read position where the
// next piece begins.
PieceEnd ReadPiece(MakeState& state, std::string& text) {
  char piece[kPieceSize];
  const int count = state.platform.ReadInput(piece, kPieceSize);
  if (count < 0) StopUnreadable(state);
  if (count == 0) {
    text.clear();
    return PieceEnd::kEndOfFile;
  }
  char* const end = piece + count;
  char* const line_end = std::find_if(
      piece, end, [](char byte) { return byte == kCarriageReturn || byte == kLineFeed; });
  if (line_end != end) {
    text.assign(piece, line_end);
    // A carriage return takes the byte after it along, whatever it is; a
    // line feed alone is consumed alone.
    const int consumed = *line_end == kCarriageReturn ? 2 : 1;
    state.platform.MoveInputPosition(static_cast<int>(line_end - piece) + consumed - count);
    return PieceEnd::kLineEnd;
  }
  char* const ctrl_z = std::find(piece, end, kCtrlZ);
  if (ctrl_z != end) {
    text.assign(piece, ctrl_z);
    state.platform.MoveInputPosition(static_cast<int>(ctrl_z - piece) + 2 - count);
    return PieceEnd::kLineEnd;
  }
  text.assign(piece, end);
  return PieceEnd::kContinued;
}

}  // namespace

void OpenScript(MakeState& state) {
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
    EndRun(state, kExitFailure);
  }

  // The trailing comment begins at the next comment mark.
  int comment = FindText(state.LineText, state.CommentMark, 2);
  if (comment == 0) comment = static_cast<int>(state.LineText.size()) + 1;
  state.LineText = ExtractText(state.LineText, 2, comment - 2);
  Strip(state.LineText, ' ');
}

}  // namespace velm
