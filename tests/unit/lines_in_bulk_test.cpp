// The opening-line search in bulk against the plain line rules, which read
// every line whole by its pieces and search it: both must stop at the same
// line, with the same number and end-of-file flag, and leave the reader
// where the same next line begins. And the bulk pass on its own: it passes
// only lines that end with a line feed and hold neither a Ctrl-Z, a lone
// carriage return nor the key, wherever its blocks are cut.

#include "script/lines_in_bulk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_routines.h"
#include "common/labelled_cases.h"
#include "fake/fake_files.h"
#include "script/line_reader.h"
#include "unit/fake_make.h"

namespace velm {
namespace {

constexpr std::string_view kKey = "BEGIN MAKE";
// The reader's window, which the largest cases run past.
constexpr std::size_t kWindow = 128 * 1024;

// How the file comes to the reader.
struct Delivery {
  // The most bytes a read gives; all asked for when 0.
  int most_read = 0;
  std::optional<int> read_error_at = std::nullopt;
};

// Where one search stopped, and the line read right after it.
struct SearchStop {
  int line_number = 0;
  bool at_end = false;
  bool holds_key = false;
  bool unreadable = false;
  std::string next_line;
  bool next_at_end = false;
  bool operator==(const SearchStop&) const = default;
};

void PrintTo(const SearchStop& stop, std::ostream* out) {
  *out << "{line " << stop.line_number << (stop.holds_key ? ", key" : "")
       << (stop.at_end ? ", end" : "") << (stop.unreadable ? ", unreadable" : "") << ", next "
       << testing::PrintToString(stop.next_line) << (stop.next_at_end ? " at the end" : "") << "}";
}

// One search by the plain rules: lines read whole, each searched.
OrStop<bool> PlainSearch(ScriptReader& reader) {
  for (;;) {
    OrStop<std::string> line = reader.ReadPhysicalLine();
    if (line.stopped()) return line.stop();
    const bool holds_key = FindKeyword(*line, kKey) != 0;
    if (holds_key || reader.AtEndOfFile()) return holds_key;
  }
}

// Searches the file for the key again and again to its end, reading one
// line after each search.
std::vector<SearchStop> StopsOf(const std::string& bytes, bool in_bulk, const Delivery& delivery) {
  FakeFiles files;
  files.AddFile("PROG.BAS", bytes, At(9, 0));
  files.most_input_read = delivery.most_read;
  files.files["PROG.BAS"].read_error_at = delivery.read_error_at;
  ScriptReader reader(files, "PROG.BAS", '\'');
  std::vector<SearchStop> stops;
  if (reader.Open()) return stops;
  for (;;) {
    SearchStop stop;
    OrStop<bool> found = in_bulk ? reader.FindLineHolding(kKey) : PlainSearch(reader);
    stop.line_number = reader.LineNumber();
    if (found.stopped()) {
      stop.unreadable = true;
      stops.push_back(stop);
      return stops;
    }
    stop.holds_key = *found;
    stop.at_end = reader.AtEndOfFile();
    if (!stop.at_end) {
      OrStop<std::string> next = reader.ReadPhysicalLine();
      if (next.stopped()) {
        stop.unreadable = true;
        stops.push_back(stop);
        return stops;
      }
      stop.next_line = *next;
      stop.next_at_end = reader.AtEndOfFile();
    }
    stops.push_back(stop);
    if (stop.at_end || stop.next_at_end) return stops;
  }
}

void ExpectBulkReadsAsThePlainRules(const std::string& bytes, const Delivery& delivery = {}) {
  // The plain rules read every byte as it comes: short reads change nothing.
  const std::vector<SearchStop> plain = StopsOf(bytes, false, {0, delivery.read_error_at});
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(StopsOf(bytes, true, delivery), plain);
}

std::string Lines(int count, std::string_view text, std::string_view line_end) {
  std::string lines;
  for (int i = 0; i < count; ++i) {
    lines += text;
    lines += line_end;
  }
  return lines;
}

// Program text of lines that the bulk pass can take, CR LF ended.
std::string ProgramText(int lines) { return Lines(lines, "  total = total + rate", "\r\n"); }

const std::string kOpening = "'begin make\r\n'  BC\r\n";

struct EdgeCase {
  const char* name;
  std::string bytes;
  Delivery delivery = {};
};

class BulkSearchEdgeTest : public testing::TestWithParam<EdgeCase> {};

TEST_P(BulkSearchEdgeTest, ReadsAsThePlainRules) {
  ExpectBulkReadsAsThePlainRules(GetParam().bytes, GetParam().delivery);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BulkSearchEdgeTest,
    testing::Values(
        EdgeCase{"CrLfLines", ProgramText(500) + kOpening + ProgramText(500) + kOpening},
        EdgeCase{"LineFeedsAlone", Lines(500, "  x = 1", "\n") + "'begin make\n" +
                                       Lines(500, "  y = 2", "\n") + "'begin make\n'  BC\n"},
        // Every line after the first loses its first byte to the carriage
        // return before it, the x in front of the mark included.
        EdgeCase{"CarriageReturnsAlone",
                 Lines(500, "  x = 1", "\r") + "x'begin make\r" + Lines(500, "  y = 2", "\r")},
        EdgeCase{"CarriageReturnTakesTheKeywordsFirstByte",
                 ProgramText(200) + "ab\rBEGIN MAKE\r\n" + ProgramText(200) + kOpening},
        EdgeCase{"CarriageReturnTakesACarriageReturnAlong",
                 Lines(300, "a", "\r\r\n") + Lines(300, "b", "\r\r\r\n") + kOpening},
        EdgeCase{"LineFeedThenCarriageReturn",
                 Lines(300, "one", "\n\r") + "x" + kOpening + Lines(300, "two", "\n\rx")},
        EdgeCase{"CarriageReturnAsTheLastByte", ProgramText(300) + "last\r"},
        EdgeCase{"CtrlZInShortLinesIsOrdinary", Lines(300,
                                                      "ab\x1A"
                                                      "cd",
                                                      "\r\n") +
                                                    kOpening},
        EdgeCase{"CtrlZInTheFirstPieceOfALongLine", ProgramText(100) + std::string(50, 'A') +
                                                        "\x1AX" + std::string(200, 'B') + "\r\n" +
                                                        ProgramText(100) + kOpening},
        EdgeCase{"CtrlZEndsTheOpeningLine", ProgramText(100) + "'begin make" +
                                                std::string(150, ' ') + "\x1A" + "X" +
                                                ProgramText(100)},
        EdgeCase{"CtrlZInTheThirdPieceOfALongLine",
                 ProgramText(100) + std::string(2 * 128 + 10, 'A') + "\x1AX" +
                     std::string(200, 'B') + "\r\n" + ProgramText(100) + kOpening},
        EdgeCase{"CtrlZInThePieceWithTheLineEndIsOrdinary",
                 ProgramText(100) + std::string(140, 'C') + "\x1A" + std::string(10, 'D') + "\r\n" +
                     ProgramText(100) + kOpening},
        EdgeCase{"CtrlZBehindTheLastLineEnd", ProgramText(300) + "\x1A"},
        EdgeCase{"LinesLongerThanAPiece",
                 Lines(200, std::string(300, 'L'), "\r\n") + kOpening + Lines(20, "x", "\r\n")},
        EdgeCase{"LineLongerThanTheWindow",
                 std::string(kWindow + 70000, 'A') + "\r\n" + ProgramText(10) + kOpening},
        EdgeCase{"KeywordInEveryLetterCase", ProgramText(200) + "x = 1 ' begin make\r\n" +
                                                 ProgramText(200) + "BeGiN mAkE\r\n" +
                                                 ProgramText(200) + kOpening},
        EdgeCase{"KeywordCutByALineEnd", ProgramText(200) + "BEGIN MA\r\nKE\r\n" +
                                             ProgramText(200) + "BEGIN\n MAKE\r\n" + kOpening},
        EdgeCase{"KeywordCutByACtrlZ", ProgramText(200) + std::string(120, 'x') + "BEGIN\x1A" +
                                           "X MAKE" + std::string(200, 'y') + "\r\n" +
                                           ProgramText(200)},
        EdgeCase{"KeywordNearlyThere", ProgramText(100) +
                                           "BEGIN MAKx BEGIN_MAKE BEGI MAKE BEGIN  MAKE\r\n" +
                                           ProgramText(100) + kOpening},
        EdgeCase{"KeywordOnTheLastLineWithoutLineEnd", ProgramText(300) + "'begin make"},
        EdgeCase{"NulBytes", Lines(300, std::string("\0\0 \0", 4), "\r\n") + kOpening +
                                 Lines(10, std::string(1, '\0'), "\n")},
        // The keyword's letters with their top bit set are other bytes.
        EdgeCase{"BytesAbove127",
                 Lines(300,
                       "\xC2\xC5\xC7\xC9\xCE\xA0\xCD\xC1\xCB\xC5 \xE2\xE5\xE7\xE9\xEE\xA0"
                       "\xED\xE1\xEB\xE5",
                       "\r\n") +
                     kOpening},
        EdgeCase{"EmptyFile", ""},
        EdgeCase{"OnlyLineEnds", Lines(1000, "", "\r\n") + Lines(1000, "", "\n")},
        EdgeCase{"NoOpeningLine", ProgramText(3000)},
        EdgeCase{"ShortReads",
                 ProgramText(2000) + kOpening + ProgramText(2000) + kOpening,
                 {.most_read = 100}},
        EdgeCase{"ReadErrorMidFile", ProgramText(2000) + kOpening, {.read_error_at = 30001}},
        EdgeCase{"ReadErrorInShortReads",
                 ProgramText(2000) + kOpening,
                 {.most_read = 700, .read_error_at = 30001}}),
    test_support::CaseName());

// What the line feeds cannot tell, at every place in the first stretches
// the pass tests at once and the blocks it then tests: the keyword, a
// carriage return alone, two in a row, a Ctrl-Z in the first piece of a
// long line.
TEST(BulkSearchTest, ReadsAsThePlainRulesAtEveryPlace) {
  const std::vector<std::string> things = {"begin make", "\r", "\r\r\n",
                                           std::string(130, 'z') + "\x1A" + "Z", "BEGIN MAKE\r\n"};
  for (const std::string_view line_end : {"\r\n", "\n"}) {
    for (const std::string& thing : things) {
      const std::string program = Lines(40, "0123456789abcdefghijklmnopqrs", line_end);
      for (int place = 0; place <= 2 * 512 + 12; ++place) {
        SCOPED_TRACE("place " + std::to_string(place));
        ExpectBulkReadsAsThePlainRules(program.substr(0, static_cast<std::size_t>(place)) + thing +
                                       program.substr(static_cast<std::size_t>(place)) + kOpening);
      }
    }
  }
}

// The keyword where the window's end falls, however the reads come.
TEST(BulkSearchTest, FindsTheKeywordAcrossTheWindowsEnd) {
  const std::string line = "  total = total + rate\r\n";
  const std::string program = Lines(static_cast<int>(kWindow / line.size()) + 200, line, "");
  for (const int most_read : {0, 1000, 4095, 4097}) {
    for (std::size_t place = kWindow - 4096 - 12; place <= kWindow + 12;
         place += place < kWindow - 4096 + 12 || place >= kWindow - 12 ? 1 : 997) {
      SCOPED_TRACE("place " + std::to_string(place) + ", reads of " + std::to_string(most_read));
      ExpectBulkReadsAsThePlainRules(
          program.substr(0, place) + "bEgIn MaKe" + program.substr(place),
          {.most_read = most_read});
    }
  }
}

// Files of every kind of byte the rules know, in lines of every length,
// with the keyword strewn in: a fixed seed, so a failure repeats.
TEST(BulkSearchTest, ReadsRandomFilesAsThePlainRules) {
  std::mt19937 random(19920412);
  const std::vector<std::string> line_ends = {"\r\n", "\r\n", "\r\n", "\n", "\r", "\x1A", ""};
  constexpr std::string_view kText = "  BEGIN MAKE begin make Kk Ee Bb x=1 ";
  for (int file = 0; file < 400; ++file) {
    std::string bytes;
    const std::size_t length = random() % 12000;
    const std::uint32_t unusual_weight = random() % 4;
    while (bytes.size() < length) {
      const std::size_t line_length = random() % 4 == 0 ? random() % 400 : random() % 60;
      for (std::size_t i = 0; i < line_length; ++i) {
        const std::uint32_t pick = random() % 100;
        if (pick < unusual_weight) {
          bytes += "\r\x1A\0\x80\xC2"[random() % 5];
        } else if (pick < unusual_weight + 2) {
          bytes += random() % 2 == 0 ? "BEGIN MAKE" : "begin make";
        } else {
          bytes += kText[random() % kText.size()];
        }
      }
      bytes += line_ends[random() % line_ends.size()];
    }
    const Delivery delivery{.most_read = random() % 2 == 0 ? 0 : static_cast<int>(random() % 5000)};
    SCOPED_TRACE("file " + std::to_string(file));
    ExpectBulkReadsAsThePlainRules(bytes, delivery);
  }
}

// What the pass promises, checked on the bytes it passed: it stops behind a
// line feed, passes one line for each line feed, and none of those lines
// holds a Ctrl-Z, a carriage return without a line feed behind it, or the
// key. The bytes are handed over in a buffer of their exact size, so that
// the sanitizers catch a read behind them.
void ExpectPassesOnlyPlainLines(std::string_view bytes) {
  const std::unique_ptr<char[]> exact = std::make_unique<char[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), exact.get());
  const PassableLines passed = LinesWithoutKey(std::string_view(exact.get(), bytes.size()), kKey);
  ASSERT_LE(passed.bytes, bytes.size());
  const std::string_view lines = bytes.substr(0, passed.bytes);
  if (passed.bytes != 0) {
    EXPECT_EQ(lines.back(), '\n');
  }
  EXPECT_EQ(passed.lines, std::count(lines.begin(), lines.end(), '\n'));
  EXPECT_EQ(lines.find('\x1A'), std::string_view::npos);
  for (std::size_t at = lines.find('\r'); at != std::string_view::npos;
       at = lines.find('\r', at + 1)) {
    EXPECT_EQ(lines[at + 1], '\n') << "carriage return at " << at;
  }
  EXPECT_EQ(FindKeyword(lines, kKey), 0);
}

TEST(LinesWithoutKeyTest, PassesOnlyPlainLinesWhereverTheBlocksAreCut) {
  const std::string program = Lines(40, "0123456789abcdefghijklmnopqrs", "\r\n");
  for (const std::string_view thing : {"begin make", "BeGiN MaKe", "\r", "\rX", "\r\r", "\x1A"}) {
    for (std::size_t place = 0; place <= program.size(); ++place) {
      SCOPED_TRACE("place " + std::to_string(place));
      ExpectPassesOnlyPlainLines(program.substr(0, place) + std::string(thing) +
                                 program.substr(place));
    }
  }
}

// However many bytes there are, the pass reads none behind them, though it
// looks ahead of each place for the key's last byte and for the line feed
// behind a carriage return.
TEST(LinesWithoutKeyTest, PassesOnlyPlainLinesOfEveryLength) {
  const std::string program = Lines(40, "0123456789abcdefghijklmnopqrs", "\r\n");
  for (std::size_t length = 0; length <= program.size(); ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    ExpectPassesOnlyPlainLines(std::string_view(program).substr(0, length));
  }
}

// The pass is worth having only if it takes the plain lines: all but those
// in its last block and the bytes it must see behind it.
TEST(LinesWithoutKeyTest, PassesPlainLinesUpToTheEnd) {
  for (const std::string_view line_end : {"\r\n", "\n"}) {
    const std::string line = "  total = total + rate" + std::string(line_end);
    const std::string program = Lines(200, line, "");
    const PassableLines passed = LinesWithoutKey(program, kKey);
    EXPECT_EQ(passed.bytes, static_cast<std::size_t>(passed.lines) * line.size());
    EXPECT_GE(passed.bytes, program.size() - 200);
  }
}

TEST(LinesWithoutKeyTest, PassesNothingOfFewBytes) {
  EXPECT_EQ(LinesWithoutKey("", kKey).lines, 0);
  EXPECT_EQ(LinesWithoutKey("a\r\nb\r\n", kKey).lines, 0);
}

}  // namespace
}  // namespace velm
