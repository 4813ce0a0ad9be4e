#include <string>

#include "console/console.h"

namespace velm {

namespace {

void ScreenWrite(MakeState& state) {
  if (state.MessageText.empty()) return;
  state.platform.ScreenWrite(state.ScreenRow, state.ScreenCol,
                             state.ScreenAttr & 0xFF, state.MessageText);
}

}  // namespace

void CursorToRow(MakeState& state) { state.platform.SetCursor(state.ScreenRow, 1); }

void BannerScreen(MakeState& state) {
  state.platform.ClearScreen();

  state.MessageText = std::string(kBannerLine);
  state.ScreenRow = 1;
  state.ScreenCol = 1;
  state.ScreenAttr = state.BannerAttr;
  ScreenWrite(state);

  // A rule of code page 437's single horizontal line across row 4.
  state.MessageText = std::string(80, '\xC4');
  state.ScreenAttr = state.NormalAttr;
  state.ScreenRow = 4;
  state.ScreenCol = 1;
  ScreenWrite(state);

  state.ScreenRow = 6;
  CursorToRow(state);
}

void StatusText(MakeState& state) {
  PrintText(state, state.BlankText);
  state.ScreenAttr = state.HighAttr;
  // The platform places the message at the cursor itself, so velm never has
  // to ask a terminal where its cursor is.
  state.platform.WriteAtCursor(state.MessageText, state.ScreenAttr);
}

void FatalStop(MakeState& state) {
  state.MessageText += state.TerminatedText;
  StatusText(state);
  EmptyLine(state);
  EndRun(state, ExitStatus::kFailure);
}

bool EscapeWaiting(MakeState& state) {
  state.KeyCode = state.platform.KeyPoll();
  return state.KeyCode == 27;
}

void EscapeStop(MakeState& state) {
  state.MessageText = "ESC pressed";
  FatalStop(state);
}

void EscapeCheck(MakeState& state) {
  if (EscapeWaiting(state)) EscapeStop(state);
}

}  // namespace velm
