// The text routines every reading step rests on: positions from 1 with 0 for
// absent, the exact treatment of the ends of a text, letter case and
// trimming, and keywords found as if the text were upper-cased.

#include "base/text_routines.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.h"

namespace velm {
namespace {

// Tables of inputs and expected results for the text routines, with positions counted from 1 and 0
// meaning not found. FindText, ExtractText, UpperCase, Trimmed and FindKeyword are checked one
// call at a time. GetToken and NextWord advance a position held by the caller, so their cases list
// a sequence of calls in which each starts where the one before left off. The rows concentrate on
// the ends of the text, empty arguments and bytes outside the letters.
struct FindCase {
  std::string text;
  std::string pattern;
  int start;
  int expected;
};

// A start below 1 finds nothing; it is not moved up to 1. An empty pattern is found at the start
// itself as long as that is a position in the text: 3 in "ABC" gives 3, but 4 gives 0, and an
// empty text has no such position.
TEST(FindTextTest, PositionTable) {
  const std::vector<FindCase> cases = {
      {"ABC", "C", 3, 3},  {"ABC", "C", 4, 0},   {"ABC", "BCD", 1, 0},  // would run past the end
      {"ABC", "BC", 1, 2}, {"ABC", "ABC", 1, 1}, {"ABAB", "AB", 2, 3}, {"ABC", "A", 0, 0},
      {"ABC", "A", -5, 0}, {"abc", "B", 1, 0},  // bytes are compared exactly
      {"ABC", "", 2, 2},   {"ABC", "", 3, 3},    {"ABC", "", 4, 0},    {"ABC", "", 0, 0},
      {"", "A", 1, 0},     {"", "", 1, 0},       {"", "", 0, 0},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE("'" + c.pattern + "' in '" + c.text + "' from " + std::to_string(c.start));
    EXPECT_EQ(FindText(c.text, c.pattern, c.start), c.expected);
  }
  EXPECT_EQ(FindText("ABCB", "B"), 2);  // from position 1 when not given
}

struct ExtractCase {
  std::string text;
  int start;
  int count;  // -1: not given, the rest of the text
  std::string expected;
};

TEST(ExtractTextTest, PositionTable) {
  // A count past the end is cut to what is left. With INT_MAX, adding start and count as ints
  // would overflow, so the limit has to be found another way. A start of 0 or less yields an empty
  // text, even when the count would reach into the text.
  const std::vector<ExtractCase> cases = {
      {"ABC", 2, 5, "BC"}, {"ABC", 2, 1, "B"},   {"ABC", 1, INT_MAX, "ABC"}, {"ABC", 3, 1, "C"},
      {"ABC", 4, 1, ""},   {"ABC", 0, 2, ""},    {"ABC", -1, 2, ""},         {"ABC", 1, 0, ""},
      {"", 1, 1, ""},      {"ABC", 2, -1, "BC"}, {"ABC", 3, -1, "C"},        {"ABC", 4, -1, ""},
      {"ABC", 0, -1, ""},  {"", 1, -1, ""},
  };
  for (const ExtractCase& c : cases) {
    SCOPED_TRACE("'" + c.text + "' from " + std::to_string(c.start) + " count " +
                 std::to_string(c.count));
    const std::string result =
        c.count < 0 ? ExtractText(c.text, c.start) : ExtractText(c.text, c.start, c.count);
    EXPECT_EQ(result, c.expected);
  }
}

TEST(UpperCaseTest, ChangesOnlyTheLettersAToZ) {
  // The row with a zero byte gives its length of 3 explicitly, since a string built from the bare
  // literal would end at that byte.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"abcxyz", "ABCXYZ"},
      {"`a{z@A[Z", "`A{Z@A[Z"},  // the neighbours of both alphabets stay
      {"\ta b\t", "\tA B\t"},
      {"\x84\x94\x81\xE1\xFF", "\x84\x94\x81\xE1\xFF"},  // bytes above 127
      {std::string("a\0b", 3), std::string("A\0B", 3)},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(UpperCase(text), expected);
  }
}

struct Step {
  std::string token;
  // The value left in the caller's position after the call, not the place where the token begins.
  int position;
};

struct TokenCase {
  const char* name;
  std::string text;
  std::string delimiter;
  int position;
  std::vector<Step> steps;
};

// After a token the position is just behind its delimiter. The last token is treated as if a
// delimiter followed: "A  B" has length 4, so B leaves 4 + 1 + 1 = 6. The next call gives an empty
// token and length plus one, 5. That position tells the end from the empty token between two
// blanks, which leaves 4.
TEST(GetTokenTest, PositionTable) {
  const std::vector<TokenCase> cases = {
      {"TwoBlanksGiveAnEmptyTokenBetween", "A  B", " ", 1, {{"A", 3}, {"", 4}, {"B", 6}, {"", 5}}},
      {"LongerDelimiterIsSteppedOverWhole", "AB::CD", "::", 1, {{"AB", 5}, {"CD", 9}, {"", 7}}},
      {"PositionBelowOneStartsAtOne", "AB", " ", -3, {{"AB", 4}}},
      {"PositionBehindTheEndGoesBackToLengthPlusOne", "ABC", " ", 10, {{"", 4}}},
      {"EmptyText", "", " ", 1, {{"", 1}, {"", 1}}},
      {"EmptyDelimiterNeverMoves", "ABC", "", 2, {{"", 2}, {"", 2}}},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because GetToken changes its argument and the case is const.
    int position = c.position;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("call " + std::to_string(i + 1));
      EXPECT_EQ(GetToken(c.text, c.delimiter, position), c.steps[i].token);
      EXPECT_EQ(position, c.steps[i].position);
    }
  }
}

struct WordCase {
  const char* name;
  std::string line;
  int scan_position;
  std::vector<Step> words;
};

// Unlike GetToken, a run of blanks yields no empty words, so an empty word means the line is used
// up. In "A  B" the second call starts at 3, skips the blank there and returns B with position 6.
TEST(NextWordTest, PositionTable) {
  const std::vector<WordCase> cases = {
      {"RunOfBlanksIsOneSeparator", "A  B", 1, {{"A", 3}, {"B", 6}, {"", 5}}},
      {"EmptyLine", "", 1, {{"", 1}}},
      {"PositionZeroCountsAsOne", "PROG /F", 0, {{"PROG", 6}, {"/F", 9}, {"", 8}}},
      {"TabBelongsToTheWord", "\tA B", 1, {{"\tA", 4}, {"B", 6}}},
      {"LeadingBlanksAreSkipped", "  A", 1, {{"A", 5}}},
      {"TrailingBlanksGiveNoWord", "A  ", 1, {{"A", 3}, {"", 4}}},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.name);
    int position = c.scan_position;
    for (std::size_t i = 0; i < c.words.size(); ++i) {
      SCOPED_TRACE("word " + std::to_string(i + 1));
      EXPECT_EQ(NextWord(c.line, position), c.words[i].token);
      EXPECT_EQ(position, c.words[i].position);
    }
  }
}

TEST(TrimmedTest, RemovesTheGivenBytesAtBothEndsOnly) {
  struct TrimCase {
    std::string text;
    std::string bytes;
    std::string expected;
  };
  // The bytes form a set, not a sequence: trimming " \tA\t " with " \t" also removes the right
  // end, where the two come in the opposite order.
  const std::vector<TrimCase> cases = {
      {"   ", " ", ""},
      {" ", " ", ""},
      {"", " ", ""},
      {"A", " ", "A"},
      {"  A  B  ", " ", "A  B"},
      {" \tA\t ", " ", "\tA\t"},  // tabs are trimmed only when asked for
      {" \tA\t ", " \t", "A"},
      {"xxAxBxx", "x", "AxB"},
  };
  for (const TrimCase& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    EXPECT_EQ(Trimmed(c.text, c.bytes), c.expected);
  }
}

struct KeywordCase {
  std::string text;
  std::string key;
  int hit;
};

TEST(FindKeywordTest, FindsTheKeyInTheUpperCasedText) {
  // The keys are written in upper case, as only the text is converted. Blanks must match exactly:
  // "begin  make" with two blanks is passed over, and the hit is at 31. In "abcdefghijklmnop.asm",
  // 20 bytes long, the last possible start for a key of 4 is 20 - 4 + 1 = 17. Byte 0xC5 is E with
  // the top bit set, so a comparison that dropped that bit would wrongly hit at 1 instead of 11.
  const std::vector<KeywordCase> cases = {
      {"begin OBJ", "BEGIN ", 1},
      {"'Begin Make", "BEGIN MAKE", 2},
      {"begin", "BEGIN ", 0},  // the key holds a blank
      {"c:\\src.asm\\main.bas", ".ASM", 7},
      {"\x82"
       "end make",
       "END MAKE", 2},  // 130 stays as it is
      {"", "END MAKE", 0},
      {"begin make", "BEGIN MAKE", 1},
      // Longer lines: the first hit counts, up to the last possible start.
      {"x = 1 ' the begin  make line; Begin Make", "BEGIN MAKE", 31},
      {"abcdefghijklmnop.asm", ".ASM", 17},
      {"\xC5"
       "nd make, end make",
       "END MAKE", 11},
      {"0123456789abcdefBEGI", "BEGIN ", 0},
  };
  for (const KeywordCase& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.key);
    EXPECT_EQ(FindKeyword(c.text, c.key), c.hit);
  }
}

}  // namespace
}  // namespace velm
