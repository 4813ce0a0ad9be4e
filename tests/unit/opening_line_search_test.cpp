// The search for the opening line: it reads lines exactly as the line reader
// delivers them whole, finds the keyword wherever the pieces cut it, and
// holds no more of the program text ahead of the script than a piece.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_routines.h"
#include "common/labelled_cases.h"
#include "fake/fake_files.h"
#include "script/line_reader.h"
#include "script/parser.h"
#include "unit/fake_make.h"
#include "unit/heap_peak.h"

namespace velm {
namespace {

constexpr std::string_view kKey = "BEGIN MAKE";

struct LineSeen {
  bool holds_key;
  bool at_end;
  int line_number;
  bool operator==(const LineSeen&) const = default;
};

void PrintTo(const LineSeen& line, std::ostream* out) {
  *out << "{line " << line.line_number << (line.holds_key ? ", key" : "")
       << (line.at_end ? ", end" : "") << "}";
}

// Every line of the file up to its end: as the whole-line reader and the
// keyword search of its text see it, or as the search alone sees it.
std::vector<LineSeen> LinesOf(const std::string& bytes, bool whole_lines) {
  FakeFiles files;
  files.AddFile("PROG.BAS", bytes, At(9, 0));
  ScriptReader reader(files, "PROG.BAS", '\'');
  std::vector<LineSeen> lines;
  EXPECT_FALSE(reader.Open());
  do {
    bool holds_key = false;
    if (whole_lines) {
      OrStop<std::string> line = reader.ReadPhysicalLine();
      if (line.stopped()) {
        ADD_FAILURE() << Shown(line.stop());
        break;
      }
      holds_key = FindKeyword(*line, kKey) != 0;
    } else {
      OrStop<bool> found = reader.SearchPhysicalLine(kKey);
      if (found.stopped()) {
        ADD_FAILURE() << Shown(found.stop());
        break;
      }
      holds_key = *found;
    }
    lines.push_back({holds_key, reader.AtEndOfFile(), reader.LineNumber()});
  } while (!reader.AtEndOfFile());
  return lines;
}

void ExpectSameLines(const std::string& bytes) {
  EXPECT_EQ(LinesOf(bytes, false), LinesOf(bytes, true));
}

// The keyword at every position around the ends of the first pieces, in a
// line that ends each way a line can end, and cut by each line end.
TEST(OpeningLineSearchTest, FindsTheKeywordWhereTheWholeLineHoldsIt) {
  for (const std::string line_end : {"\r\n", "\n", "\r", "\x1A", ""}) {
    for (int position = 0; position <= 3 * 128 + 12; ++position) {
      const std::string prefix(static_cast<std::size_t>(position), 'x');
      ExpectSameLines(prefix + "begin Make" + line_end + "next\r\n");
      ExpectSameLines(prefix + "BEGIN MA" + line_end + "KE\r\n");
      ExpectSameLines(prefix + "BEGIN" + line_end + " MAKE" + std::string(200, 'y') + "\r\n");
    }
  }
}

// Files of the bytes that matter to the rules (line ends, Ctrl-Z, the
// keyword's letters in both cases): every line must come out as the whole-
// line reader has it.
TEST(OpeningLineSearchTest, ReadsEveryFileAsTheWholeLineReader) {
  constexpr std::string_view kAlphabet = "BEGIN MAKEbegin make\r\n\x1Ax";
  std::mt19937 random(20240510);
  for (int file = 0; file < 300; ++file) {
    std::string bytes;
    const std::size_t length = random() % 1500;
    // Long runs without a line end, so lines span pieces.
    const std::uint32_t line_end_weight = random() % 4;
    while (bytes.size() < length) {
      if (random() % 24 < line_end_weight * 4) {
        bytes += kAlphabet[20 + random() % 3];
      } else if (random() % 8 == 0) {
        bytes += random() % 2 == 0 ? "BEGIN MAKE" : "begin make";
      } else {
        bytes += kAlphabet[random() % 20];
      }
    }
    SCOPED_TRACE("file " + std::to_string(file));
    ExpectSameLines(bytes);
  }
}

// Lines of program text far longer than any script line ahead of the
// script, the opening line among them: the parse holds no more than the
// input window and the script's own lines, whatever their length.
// The program text is made when the test runs: made with the cases, its
// megabytes would be filled at every start of this program, which ctest
// starts once for each test.
struct LongLineCase {
  const char* name;
  std::string (*program_text)();
};

class OpeningLineMemoryTest : public ::testing::TestWithParam<LongLineCase> {};

TEST_P(OpeningLineMemoryTest, HoldsNoLineAheadOfTheScript) {
  FakeMake make;
  make.SetScript(GetParam().program_text() +
                 CrLfLines({"'  BC", "'  LINK /X", "'  begin BAS", "'    MAIN", "'end make"}));
  const test_support::HeapPeak peak;
  OrStop<Script> script = make.Read();
  ASSERT_FALSE(script.stopped()) << Shown(script.stop());
  EXPECT_LT(peak.Bytes(), 512u * 1024);
  EXPECT_EQ(script->compiler_line, "BC");
  ASSERT_EQ(script->modules.size(), 1u);
  EXPECT_EQ(script->modules[0].source_file, "MAIN.BAS");
  EXPECT_EQ(script->modules[0].options, "");
}

std::string LongLine() { return std::string(8 * 1024 * 1024, 'A'); }

INSTANTIATE_TEST_SUITE_P(
    Cases, OpeningLineMemoryTest,
    ::testing::Values(
        LongLineCase{"LongLinesBeforeTheOpeningLine",
                     [] { return LongLine() + "\r\n" + LongLine() + "\n'begin make\r\n"; }},
        LongLineCase{"KeywordAtTheEndOfALongLine", [] { return LongLine() + "begin make\r\n"; }},
        LongLineCase{"KeywordAtTheStartOfALongLine",
                     [] { return "'begin make" + LongLine() + "\r\n"; }}),
    test_support::CaseName());

}  // namespace
}  // namespace velm
