// The text routines every reading step rests on: positions from 1 with 0 for
// absent, the exact treatment of the ends of a text, and keywords recognised
// in an upper-cased copy while the text keeps its case.

#include "script/text_routines.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "driver/make_state.h"
#include "fake/fake_platform.h"
#include "script/strip.h"

namespace velm {
namespace {

struct FindCase {
  std::string text;
  std::string pattern;
  int start;
  int expected;
};

TEST(FindTextTest, PositionTable) {
  const std::vector<FindCase> cases = {
      {"ABC", "C", 3, 3},
      {"ABC", "C", 4, 0},
      {"ABC", "BCD", 1, 0},  // would run past the end
      {"ABC", "BC", 1, 2},
      {"ABC", "ABC", 1, 1},
      {"ABAB", "AB", 2, 3},
      {"ABC", "A", 0, 0},
      {"ABC", "A", -5, 0},
      {"abc", "B", 1, 0},  // bytes are compared exactly
      {"ABC", "", 2, 2},
      {"ABC", "", 3, 3},
      {"ABC", "", 4, 0},
      {"ABC", "", 0, 0},
      {"", "A", 1, 0},
      {"", "", 1, 0},
      {"", "", 0, 0},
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
  const std::vector<ExtractCase> cases = {
      {"ABC", 2, 5, "BC"},
      {"ABC", 2, 1, "B"},
      {"ABC", 1, INT_MAX, "ABC"},
      {"ABC", 3, 1, "C"},
      {"ABC", 4, 1, ""},
      {"ABC", 0, 2, ""},
      {"ABC", -1, 2, ""},
      {"ABC", 1, 0, ""},
      {"", 1, 1, ""},
      {"ABC", 2, -1, "BC"},
      {"ABC", 3, -1, "C"},
      {"ABC", 4, -1, ""},
      {"ABC", 0, -1, ""},
      {"", 1, -1, ""},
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
  int position;
};

struct TokenCase {
  const char* name;
  std::string text;
  std::string delimiter;
  int position;
  std::vector<Step> steps;
};

TEST(GetTokenTest, PositionTable) {
  const std::vector<TokenCase> cases = {
      {"TwoBlanksGiveAnEmptyTokenBetween", "A  B", " ", 1,
       {{"A", 3}, {"", 4}, {"B", 6}, {"", 5}}},
      {"LongerDelimiterIsSteppedOverWhole", "AB::CD", "::", 1,
       {{"AB", 5}, {"CD", 9}, {"", 7}}},
      {"PositionBelowOneStartsAtOne", "AB", " ", -3, {{"AB", 4}}},
      {"PositionBehindTheEndGoesBackToLengthPlusOne", "ABC", " ", 10, {{"", 4}}},
      {"EmptyText", "", " ", 1, {{"", 1}, {"", 1}}},
      {"EmptyDelimiterNeverMoves", "ABC", "", 2, {{"", 2}, {"", 2}}},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    int position = c.position;
    std::string token = "stale";
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("call " + std::to_string(i + 1));
      GetToken(c.text, c.delimiter, position, token);
      EXPECT_EQ(token, c.steps[i].token);
      EXPECT_EQ(position, c.steps[i].position);
    }
  }
}

struct StateTest : ::testing::Test {
  StateTest() { StartUp(state); }
  FakePlatform fake;
  MakeState state{fake};
};

struct WordCase {
  const char* name;
  std::string line;
  int scan_position;
  std::vector<Step> words;
};

TEST_F(StateTest, NextWordPositionTable) {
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
    state.LineText = c.line;
    state.ScanPos = c.scan_position;
    for (std::size_t i = 0; i < c.words.size(); ++i) {
      SCOPED_TRACE("word " + std::to_string(i + 1));
      NextWord(state);
      EXPECT_EQ(state.WordText, c.words[i].token);
      EXPECT_EQ(state.ScanPos, c.words[i].position);
    }
    EXPECT_EQ(state.LineText, c.line);
  }
}

TEST(StripTest, RemovesTheCharacterAtBothEndsOnly) {
  struct StripCase {
    std::string text;
    char character;
    std::string expected;
  };
  const std::vector<StripCase> cases = {
      {"   ", ' ', ""},
      {" ", ' ', ""},
      {"", ' ', ""},
      {"A", ' ', "A"},
      {"  A  B  ", ' ', "A  B"},
      {" \tA\t ", ' ', "\tA\t"},  // tabs are never trimmed
      {"xxAxBxx", 'x', "AxB"},
  };
  for (const StripCase& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    std::string text = c.text;
    Strip(text, c.character);
    EXPECT_EQ(text, c.expected);
  }
}

struct KeywordCase {
  std::string word;
  std::string key;
  std::string upper;
  int hit;
};

TEST_F(StateTest, KeywordSearchLooksInAnUpperCasedCopy) {
  const std::vector<KeywordCase> cases = {
      {"begin OBJ", "BEGIN ", "BEGIN OBJ", 1},
      {"'Begin Make", "BEGIN MAKE", "'BEGIN MAKE", 2},
      {"begin", "BEGIN ", "BEGIN", 0},  // the key holds a blank
      {"c:\\src.asm\\main.bas", ".ASM", "C:\\SRC.ASM\\MAIN.BAS", 7},
      {"\x82" "end make", "END MAKE", "\x82" "END MAKE", 2},  // 130 stays as it is
      {"", "END MAKE", "", 0},
      {"begin make", "BEGIN MAKE", "BEGIN MAKE", 1},
      // Longer lines: the first hit counts, up to the last possible start.
      {"x = 1 ' the begin  make line; Begin Make", "BEGIN MAKE",
       "X = 1 ' THE BEGIN  MAKE LINE; BEGIN MAKE", 31},
      {"abcdefghijklmnop.asm", ".ASM", "ABCDEFGHIJKLMNOP.ASM", 17},
      {"\xC5" "nd make, end make", "END MAKE", "\xC5" "ND MAKE, END MAKE", 11},
      {"0123456789abcdefBEGI", "BEGIN ", "0123456789ABCDEFBEGI", 0},
  };
  for (const KeywordCase& c : cases) {
    SCOPED_TRACE(c.word + " / " + c.key);
    state.WordText = c.word;
    state.SearchKey = c.key;
    KeywordSearch(state);
    EXPECT_EQ(state.HitPos, c.hit);
    EXPECT_EQ(state.WorkText, c.upper);
    EXPECT_EQ(state.WordText, c.word);
  }
}

TEST_F(StateTest, DotSearchFindsTheFirstDotAnywhere) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"MAIN.BAS", 5},
      {"MAIN", 0},
      {"C:\\PRJ.V2\\MAIN.BAS", 7},
      {"..\\MAIN", 1},
      {"", 0},
  };
  for (const auto& [word, hit] : cases) {
    SCOPED_TRACE(word);
    state.SearchKey = "stale";
    state.WordText = word;
    DotSearch(state);
    EXPECT_EQ(state.HitPos, hit);
    EXPECT_EQ(state.SearchKey, ".");
    EXPECT_EQ(state.WordText, word);
  }
}

TEST_F(StateTest, CutAtDotDropsEverythingFromTheFirstDot) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"MAIN.BAS", "MAIN"},
      {"main.bas", "main"},
      {"MAIN", "MAIN"},
      {"..\\MAIN.BAS", ""},
      {".profile", ""},
      {"C:\\PRJ.V2\\MAIN.BAS", "C:\\PRJ"},
      {"UTIL.", "UTIL"},
  };
  for (const auto& [word, expected] : cases) {
    SCOPED_TRACE(word);
    state.WordText = word;
    CutAtDot(state);
    EXPECT_EQ(state.WordText, expected);
  }
}

struct CompleteCase {
  std::string word;
  std::string extension;
  std::string completed;
  bool present;
};

TEST(CompleteEntryNameTest, AppendsTheExtensionWithoutADotAndLooksTheNameUp) {
  const FileStamp stamp = FakePlatform::MakeStamp(1992, 4, 12, 9, 15, 0);
  const std::vector<CompleteCase> cases = {
      {"UTIL", ".BAS", "UTIL.BAS", true},
      {"LIB\\UTIL", ".BAS", "LIB\\UTIL.BAS", true},
      {"UTIL.", ".BAS", "UTIL.", true},
      {"..\\UTIL", ".BAS", "..\\UTIL", false},
      {"util", ".BAS", "util.BAS", false},  // each part keeps its case
      {"UTIL", ".bas", "UTIL.bas", false},
      {"MAIN.BAS", ".OBJ", "MAIN.BAS", false},
  };
  for (const CompleteCase& c : cases) {
    SCOPED_TRACE(c.word + " + " + c.extension);
    FakePlatform fake;
    if (c.present) fake.AddFile(c.completed, "", stamp);
    MakeState state(fake);
    StartUp(state);
    state.WordText = c.word;
    state.SectionExt = c.extension;

    CompleteEntryName(state);

    EXPECT_EQ(state.WordText, c.completed);
    EXPECT_EQ(state.WorkText, c.completed);
    EXPECT_EQ(fake.lookups, std::vector<std::string>{c.completed});
    EXPECT_EQ(state.LastFound, c.present);
    EXPECT_EQ(state.LastStamp, c.present ? stamp : 0);
    EXPECT_EQ(state.FileMissing, !c.present);
    EXPECT_EQ(fake.plain_output,
              c.present ? "" : "Error:  Cannot find " + c.completed + "\r\n");
  }
}

struct EntryCase {
  std::string slot;
  std::string source_file;
  std::string options;
};

TEST_F(StateTest, ParseEntrySplitsTheSlotAtLoopIndex) {
  const std::vector<EntryCase> cases = {
      {"MAIN.BAS   /E", "MAIN.BAS", "/E"},
      {"UTIL.BAS ", "UTIL.BAS", ""},
      {"", "", ""},
      {"LIB\\UTIL.BAS  /A /B  ", "LIB\\UTIL.BAS", "/A /B"},
      {"MAIN.BAS \t/E\t", "MAIN.BAS", "\t/E\t"},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE("'" + c.slot + "'");
    state.EntryTable[1] = "OTHER.BAS /X";
    state.EntryTable[2] = c.slot;
    state.EntryTable[3] = "NEXT.BAS /Y";
    state.LoopIndex = 2;
    state.SourceFile = "stale";
    state.CompileOptions = "stale";

    ParseEntry(state);

    EXPECT_EQ(state.SourceFile, c.source_file);
    EXPECT_EQ(state.CompileOptions, c.options);
    EXPECT_EQ(state.EntryTable[2], c.slot);
  }
}

}  // namespace
}  // namespace velm
