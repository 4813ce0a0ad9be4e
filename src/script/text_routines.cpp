/*
 * Searches and splits text by positions that count from 1, with 0 for no hit, and takes script
 * entries apart with that. The routines on MakeState hand words, keys and hits on through its
 * fields, so a dot search overwrites SearchKey, WorkText and HitPos.
 */
#include "script/text_routines.h"

#include "depend/stamps.h"
#include "script/strip.h"

namespace velm {

namespace {

int Length(std::string_view text) { return static_cast<int>(text.size()); }

void UpperCaseInPlace(std::string& text) {
  for (char& byte : text) {
    if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
  }
}

}  // namespace

// An empty pattern matches at start, but only inside the text: in an empty text even that gives 0.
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

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  UpperCaseInPlace(upper);
  return upper;
}

void GetToken(std::string_view text, std::string_view delimiter, int& position,
              std::string& token) {
  if (position < 1) position = 1;
  token.clear();
  const int length = Length(text);
  if (position > length) {
    position = length + 1;
    return;
  }
  int end = FindText(text, delimiter, position);
  if (end == 0) end = length + 1;
  if (position < end) token.assign(text.substr(position - 1, end - position));
  // With "A,B" and ",", position goes from 1 to 3, then to 5; the next call yields an empty token
  // and sets it to 4.
  position = end + Length(delimiter);
}

// Delimiters in a row give empty tokens, which are skipped. BlankText must not be empty, or
// ScanPos would stand still and the loop never end.
void NextWord(MakeState& state) {
  do {
    GetToken(state.LineText, state.BlankText, state.ScanPos, state.WordText);
  } while (state.WordText.empty() && state.ScanPos <= Length(state.LineText));
}

void KeywordSearch(MakeState& state) {
  // Copied into the text's own storage: this runs for every line of program
  // text ahead of the script.
  state.WorkText.assign(state.WordText);
  // Only the text is folded, so a key with a lowercase letter never matches.
  UpperCaseInPlace(state.WorkText);
  state.HitPos = FindText(state.WorkText, state.SearchKey, 1);
}

void DotSearch(MakeState& state) {
  state.SearchKey = state.DotText;
  KeywordSearch(state);
}

void CutAtDot(MakeState& state) {
  DotSearch(state);
  // A hit at 5 keeps four characters; one at 1 leaves the word empty.
  if (state.HitPos > 0) state.WordText = ExtractText(state.WordText, 1, state.HitPos - 1);
}

void CompleteEntryName(MakeState& state) {
  DotSearch(state);
  if (state.HitPos == 0) state.WordText += state.SectionExt;
  // The dot search left an uppercase copy here; the name as written replaces it before the lookup.
  state.WorkText = state.WordText;
  StampLookup(state);
}

void ParseEntry(MakeState& state) {
  state.LineText = state.EntryTable[state.LoopIndex];
  state.ScanPos = 1;
  NextWord(state);
  state.SourceFile = state.WordText;
  // When the name ended the line, ScanPos is beyond the text and the options come out empty.
  state.LineText = ExtractText(state.LineText, state.ScanPos);
  Strip(state.LineText, ' ');
  state.CompileOptions = state.LineText;
}

}  // namespace velm
