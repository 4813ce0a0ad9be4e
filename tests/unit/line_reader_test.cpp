// The line reader: pieces of 128 bytes, the carriage-return, line-feed and
// Ctrl-Z rules, the comment mark, and the stops for broken lines and
// unreadable files.

#include "script/line_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/blocks.h"
#include "common/labelled_cases.h"
#include "fake/fake_files.h"
#include "unit/fake_make.h"

namespace velm {
namespace {

// Runs ScriptReader over files held by FakeFiles, at two levels: ReadPhysicalLine, which cuts the
// bytes into lines, and ReadScriptLine, which passes over blank lines and strips marks, blanks and
// trailing comments. The tests build a ScriptFile, open its reader before the first read and then
// take the lines in order. AtEndOfFile and LineNumber change with the reads, so they are asked
// about the line just delivered. A failure comes back as a Stop, and the tests compare its printed
// text as well as the line where it arose.
std::string Repeat(int count, char byte) { return std::string(count, byte); }

// The script file PROG.BAS on the fake files and a reader of it, not yet
// opened.
struct ScriptFile {
  // The reader is built before PROG.BAS exists in the fake. That works because nothing looks at
  // the file until Open, which also lets a test alter the entry in between.
  explicit ScriptFile(std::string bytes, char comment_mark = '\'')
      : reader(files, "PROG.BAS", comment_mark) {
    files.AddFile("PROG.BAS", std::move(bytes), At(9, 0));
  }
  // The reader is tied to the files member of its own object, so a copied reader would still refer
  // to the files of the object it was copied from.
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;

  // The next line, which must not stop the run.
  std::string NextLine() {
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns a string. After a stop the test therefore goes on with an empty line. The message
    // operand is evaluated only when the expectation fails, so stop() is not called on a good
    // line.
    OrStop<std::string> line = reader.ReadPhysicalLine();
    EXPECT_FALSE(line.stopped()) << Shown(line.stop());
    return line.stopped() ? std::string() : *line;
  }

  // Must stay declared before reader: members are built in this order, and the reader's
  // constructor is given this one.
  FakeFiles files;
  ScriptReader reader;
};

struct PhysicalLine {
  std::string text;
  // What AtEndOfFile says once this line has been read. A file that ends with a line end gives one
  // more line, empty and with true; a last line without a line end carries true itself.
  bool at_end;
};

struct PhysicalCase {
  const char* name;
  std::string bytes;
  std::vector<PhysicalLine> lines;
};

class PhysicalLineTest : public ::testing::TestWithParam<PhysicalCase> {};

// The flag and the number are checked after each read, not before. Reading on at the end is
// allowed and still counts: the empty file gives two empty lines, numbered 1 and 2.
TEST_P(PhysicalLineTest, DeliversEachLineWhole) {
  const PhysicalCase& c = GetParam();
  ScriptFile script(c.bytes);
  ASSERT_FALSE(script.reader.Open());
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    EXPECT_EQ(script.NextLine(), c.lines[i].text) << "line " << i + 1;
    EXPECT_EQ(script.reader.AtEndOfFile(), c.lines[i].at_end) << "line " << i + 1;
    EXPECT_EQ(script.reader.LineNumber(), static_cast<int>(i) + 1);
  }
}

// A carriage return ends the line and swallows the next byte, whatever it is: "ab\rcd\ref\r\n"
// gives "ab", "d" and "f". With 127 letters the carriage return is byte 128, so the line feed to
// swallow lies in the next piece. A Ctrl-Z ends the line, swallowing a byte likewise, only if its
// piece is full and holds no line end: as byte 128 it does, as byte 129 of the case below it is
// ordinary. "ab\x1A" and "cd" are separate literals because c and d would otherwise be read as
// more hex digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicalLineTest,
    ::testing::Values(
        PhysicalCase{"LongLineArrivesWhole",
                     Repeat(300, 'A') + "\r\nnext\r\n",
                     {{Repeat(300, 'A'), false}, {"next", false}, {"", true}}},
        PhysicalCase{"LineOfOnePieceBeforeCrLf",
                     Repeat(128, 'B') + "\r\nnext\r\n",
                     {{Repeat(128, 'B'), false}, {"next", false}, {"", true}}},
        PhysicalCase{"CarriageReturnEndingAPieceTakesTheLineFeedAfterIt",
                     Repeat(127, 'B') + "\r\nnext\r\n",
                     {{Repeat(127, 'B'), false}, {"next", false}, {"", true}}},
        PhysicalCase{"CarriageReturnConsumesTheByteAfterIt",
                     "ab\rcd\ref\r\n",
                     {{"ab", false}, {"d", false}, {"f", false}, {"", true}}},
        PhysicalCase{
            "LineFeedAloneEndsALine", "one\ntwo\n", {{"one", false}, {"two", false}, {"", true}}},
        PhysicalCase{
            "CrLfEndsALine", "one\r\ntwo\r\n", {{"one", false}, {"two", false}, {"", true}}},
        PhysicalCase{"CarriageReturnAfterALineFeedKeepsItsRule",
                     "one\n\rxtwo\r\n",
                     {{"one", false}, {"", false}, {"two", false}, {"", true}}},
        PhysicalCase{"CtrlZInAShortLineIsAnOrdinaryByte",
                     "ab\x1A"
                     "cd\r\nnext\r\n",
                     {{"ab\x1A"
                       "cd",
                       false},
                      {"next", false},
                      {"", true}}},
        PhysicalCase{"CtrlZInTheFirstPieceOfALongLineEndsIt",
                     Repeat(50, 'A') + "\x1AX" + Repeat(200, 'B') + "\r\n",
                     {{Repeat(50, 'A'), false}, {Repeat(200, 'B'), false}, {"", true}}},
        PhysicalCase{"CtrlZAsThe128thByteOfALongLineEndsIt",
                     Repeat(127, 'A') + "\x1AX" + Repeat(20, 'B') + "\r\n",
                     {{Repeat(127, 'A'), false}, {Repeat(20, 'B'), false}, {"", true}}},
        PhysicalCase{"CtrlZAsThe129thByteIsInTheSecondPiece",
                     Repeat(128, 'A') + "\x1A" + Repeat(20, 'B') + "\r\n",
                     {{Repeat(128, 'A') + "\x1A" + Repeat(20, 'B'), false}, {"", true}}},
        PhysicalCase{"CtrlZInThePieceHoldingTheLineEndIsOrdinary",
                     Repeat(140, 'C') + "\x1A" + Repeat(10, 'D') + "\r\n",
                     {{Repeat(140, 'C') + "\x1A" + Repeat(10, 'D'), false}, {"", true}}},
        PhysicalCase{"CtrlZBehindTheLastLineEndGivesAnEmptyLine",
                     "one\r\n\x1A",
                     {{"one", false}, {"", false}, {"", true}}},
        PhysicalCase{
            "LastLineWithoutLineEndComesWithTheEnd", "one\r\ntwo", {{"one", false}, {"two", true}}},
        PhysicalCase{"CarriageReturnAsTheLastByte", "one\r", {{"one", false}, {"", true}}},
        PhysicalCase{"EmptyFile", "", {{"", true}, {"", true}}}),
    test_support::CaseName());

// The line end is found wherever it stands in a piece, and the next line
// begins right behind it, for every length of line around the piece size.
class LineLengthTest : public ::testing::TestWithParam<int> {};

// Both kinds of line end are tried at the same length, and the Ctrl-Z stands directly behind the
// second one. A search that looked past the first line end in a piece would let that byte affect
// the wrong line.
TEST_P(LineLengthTest, EndsAtTheFirstLineEnd) {
  const int length = GetParam();
  std::string text;
  // Letters run in a cycle rather than repeat, so a byte lost or doubled where two pieces join
  // changes the text and not just its length.
  for (int i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
  ScriptFile script(text + "\r\n" + text + "\n\x1Anext\r\n");
  ASSERT_FALSE(script.reader.Open());
  for (const std::string& expected : {text, text, std::string("\x1Anext")}) {
    EXPECT_EQ(script.NextLine(), expected);
    EXPECT_FALSE(script.reader.AtEndOfFile());
  }
  // The fourth read takes the empty rest behind the last line feed; only then does the end-of-file
  // flag turn true.
  script.NextLine();
  EXPECT_TRUE(script.reader.AtEndOfFile());
}

// The lengths lie on and beside multiples of 8, up to the piece size and twice that. At 127 the
// carriage return and line feed fall into different pieces; at 128 both open the second piece.
INSTANTIATE_TEST_SUITE_P(Lengths, LineLengthTest,
                         ::testing::Values(0, 1, 6, 7, 8, 9, 15, 16, 17, 63, 64, 65, 119, 120, 121,
                                           126, 127, 128, 129, 255, 256, 257));

// Only spaces count as blank: a line of spaces is passed over, but a tab before the mark, or alone
// on a line, is a fault.
struct ScriptLineCase {
  const char* name;
  // Opens a script line and also starts a trailing comment, so "'x 'note 'more" gives "x". With
  // ';' as the mark, "it's" stays whole and a line that begins with an apostrophe is a fault.
  char comment_mark;
  std::string bytes;
  // What each ReadScriptLine delivers, in order.
  std::vector<std::string> contents;
  // The line number of the stop that the next ReadScriptLine makes.
  int error_line;
};

class ScriptLineTest : public ::testing::TestWithParam<ScriptLineCase> {};

// Every case ends in a stop, since running out of lines is an error like a missing mark. The empty
// rest behind the last line end counts as a line: 20 ended lines stop at 21, and a Ctrl-Z behind
// them adds one, giving 22. Blanks without a line end are that last line themselves, so "'a\r\n
// " stops at 2.
TEST_P(ScriptLineTest, DeliversContentsThenStopsAtTheFaultyLine) {
  const ScriptLineCase& c = GetParam();
  ScriptFile script(c.bytes, c.comment_mark);
  ASSERT_FALSE(script.reader.Open());
  for (std::size_t i = 0; i < c.contents.size(); ++i) {
    OrStop<std::string> content = script.reader.ReadScriptLine();
    ASSERT_FALSE(content.stopped()) << "content " << i + 1 << ": " << Shown(content.stop());
    EXPECT_EQ(*content, c.contents[i]) << "content " << i + 1;
  }
  const OrStop<std::string> faulty = script.reader.ReadScriptLine();
  // Has to be an ASSERT, because the lines below call stop(), which is there only for a stopped
  // result.
  ASSERT_TRUE(faulty.stopped());
  EXPECT_EQ(faulty.stop().kind, Stop::Kind::kLineError);
  EXPECT_EQ(Shown(faulty.stop()),
            "\r\nMake error in line " + std::to_string(c.error_line) + " \r\n");
}

// A script of 20 lines that runs to the end of the file without a closing
// line.
std::string TwentyScriptLines() {
  std::string text;
  // The two blanks behind the mark must vanish from the content, which is why TwentyContents lists
  // the bare "UNIT1" to "UNIT20".
  for (int line = 1; line <= 20; ++line) text += "'  UNIT" + std::to_string(line) + "\r\n";
  return text;
}

std::vector<std::string> TwentyContents() {
  std::vector<std::string> contents;
  for (int line = 1; line <= 20; ++line) contents.push_back("UNIT" + std::to_string(line));
  return contents;
}

// The ditto line of the usage screen's template: the mark, a ditto mark
// under the file names, and a note behind a second mark.
const std::string kDittoLine =
    "'" + Repeat(11, ' ') + "\"" + Repeat(34, ' ') + "'(additional files optional)";

// NOLINTBEGIN(bugprone-suspicious-missing-comma): the template's main module line is one
// literal, cut in two to fit the width.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptLineTest,
    ::testing::Values(
        ScriptLineCase{
            "BlankLinesArePassedOverButCounted", '\'', "'a\r\n   \r\n\r\n  'b\r\n", {"a", "b"}, 5},
        ScriptLineCase{"TabOnlyLineIsNotBlank", '\'', "'a\r\n\t\r\n'b\r\n", {"a"}, 2},
        ScriptLineCase{"TabBeforeTheMark", '\'', "\t'a\r\n", {}, 1},
        ScriptLineCase{"LineWithoutTheMark", '\'', "'a\r\nb\r\n", {"a"}, 2},
        ScriptLineCase{"BlanksAroundMarkAndContentGo", '\'', "   '   x  y   \r\n", {"x  y"}, 2},
        ScriptLineCase{"TrailingCommentGoes", '\'', "'x 'note 'more\r\n", {"x"}, 2},
        ScriptLineCase{"MarkAloneGivesAnEmptyContent", '\'', "'\r\n'   ' note\r\n", {"", ""}, 3},
        ScriptLineCase{"SemicolonMarkMakesTheApostropheOrdinary",
                       ';',
                       ";one ;note\r\n;it's\r\n'two\r\n",
                       {"one", "it's"},
                       3},
        ScriptLineCase{
            "LastLineWithoutLineEndIsTaken", '\'', "'a\r\n'end make", {"a", "end make"}, 3},
        ScriptLineCase{"BlanksOnTheLastLineMeetTheEnd", '\'', "'a\r\n   ", {"a"}, 2},
        ScriptLineCase{"EndOfFileCountsAsALine", '\'', TwentyScriptLines(), TwentyContents(), 21},
        ScriptLineCase{"CtrlZBehindTheLastLineEndCountsOneMore", '\'', TwentyScriptLines() + "\x1A",
                       TwentyContents(), 22},
        ScriptLineCase{"UsageTemplate",
                       '\'',
                       CrLfLines({"'begin make", "'  path\\CompilerName",
                                  "'  path\\LinkerName /LinkOption(s)", "'  begin BAS",
                                  "'    path\\SourceFile /CompileOption(s)         "
                                  "'(main module)",
                                  kDittoLine, "'  begin OBJ", "'    [path\\ObjectFile]",
                                  "'  begin LIB", "'    [path\\LibFile]", "'end make"}),
                       {"begin make", "path\\CompilerName", "path\\LinkerName /LinkOption(s)",
                        "begin BAS", "path\\SourceFile /CompileOption(s)", "\"", "begin OBJ",
                        "[path\\ObjectFile]", "begin LIB", "[path\\LibFile]", "end make"},
                       12}),
    test_support::CaseName());
// NOLINTEND(bugprone-suspicious-missing-comma)

struct UnreadableCase {
  const char* name;
  // Applied after the file is added and before Open, so it changes or removes an entry that was
  // readable.
  std::function<void(FakeFiles&)> spoil;
  // Physical lines delivered before the stop.
  int lines_read;
};

class UnreadableScriptTest : public ::testing::TestWithParam<UnreadableCase> {};

// The stop may come from Open or from a later read; both end up in the same variable, and the
// message must be the same for either.
TEST_P(UnreadableScriptTest, StopsWithCannotRead) {
  const UnreadableCase& c = GetParam();
  ScriptFile script(CrLfLines({"'a", "'b", "'c"}));
  c.spoil(script.files);
  int lines_read = 0;
  MaybeStop stop = script.reader.Open();
  while (!stop) {
    OrStop<std::string> line = script.reader.ReadPhysicalLine();
    if (line.stopped()) {
      stop = line.stop();
      break;
    }
    ++lines_read;
    // Leaves stop empty if the file is read to its end without an error, so the assertion below
    // fails instead of the loop running on.
    if (script.reader.AtEndOfFile()) break;
  }
  ASSERT_TRUE(stop);
  EXPECT_EQ(lines_read, c.lines_read);
  EXPECT_EQ(Shown(*stop), test_blocks::FatalStopLine("Cannot read PROG.BAS"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableScriptTest,
    ::testing::Values(
        UnreadableCase{"Directory",
                       [](FakeFiles& files) { files.AddDirectory("PROG.BAS", At(9, 0)); }, 0},
        UnreadableCase{"NoPermission",
                       [](FakeFiles& files) { files.files["PROG.BAS"].unreadable = true; }, 0},
        UnreadableCase{"GoneSinceItsStampWasFound",
                       [](FakeFiles& files) { files.files.erase("PROG.BAS"); }, 0},
        UnreadableCase{"ReadErrorAtTheStart",
                       [](FakeFiles& files) { files.files["PROG.BAS"].read_error_at = 0; }, 0},
        // The error strikes inside the third line, after two whole ones.
        UnreadableCase{"ReadErrorMidFile",
                       [](FakeFiles& files) { files.files["PROG.BAS"].read_error_at = 10; }, 2}),
    test_support::CaseName());

// Each read asks for a whole piece at the least, never for a byte.
struct ReadCountCase {
  const char* name;
  std::string bytes;
};

class ReadCountTest : public ::testing::TestWithParam<ReadCountCase> {};

// The sizes checked are those the reader asked for, not the bytes it got, so a short file meets
// the bound too.
TEST_P(ReadCountTest, ReadsPiecesNotBytes) {
  const ReadCountCase& c = GetParam();
  ScriptFile script(c.bytes);
  ASSERT_FALSE(script.reader.Open());
  // Reads before it asks, because the end-of-file flag describes the line last read.
  do {
    ASSERT_FALSE(script.reader.ReadPhysicalLine().stopped());
  } while (!script.reader.AtEndOfFile());
  // With no recorded reads the loop below would pass without checking anything.
  ASSERT_FALSE(script.files.input_read_sizes.empty());
  for (const int asked : script.files.input_read_sizes) EXPECT_GE(asked, 128);
}

// One line that spans many pieces, and 20 lines of 10 or 11 bytes of which many share a piece: a
// reader that fetched single bytes or single lines would show in one or the other.
INSTANTIATE_TEST_SUITE_P(Cases, ReadCountTest,
                         ::testing::Values(ReadCountCase{"OneLongLine", Repeat(3000, 'A') + "\r\n"},
                                           ReadCountCase{"ManyShortLines", TwentyScriptLines()}),
                         test_support::CaseName());

}  // namespace
}  // namespace velm
