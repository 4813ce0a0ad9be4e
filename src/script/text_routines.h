#pragma once

#include <string>
#include <string_view>

#include "driver/make_state.h"

namespace velm {

// Positions count from 1; 0 means absent.
int FindText(std::string_view text, std::string_view pattern, int start = 1);
std::string ExtractText(std::string_view text, int start, int count);
std::string ExtractText(std::string_view text, int start);
std::string UpperCase(std::string_view text);
// Where key stands in text once text is upper-cased, as FindText of the
// upper-cased copy from position 1 gives it, without making the copy.
int FindKeyword(std::string_view text, std::string_view key);
void GetToken(std::string_view text, std::string_view delimiter, int& position,
              std::string& token);

void NextWord(MakeState& state);
void KeywordSearch(MakeState& state);
void DotSearch(MakeState& state);
void CutAtDot(MakeState& state);
void CompleteEntryName(MakeState& state);
void ParseEntry(MakeState& state);

}  // namespace velm
