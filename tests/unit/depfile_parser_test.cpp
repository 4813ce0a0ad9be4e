// The depfile parser: what GCC 12 and Clang 14 write (taken from their real
// output), the same with CR LF line ends, the other files that may carry a
// depfile's name, and files the compilers never write; each read whole, in
// pieces of a few bytes and cut in two anywhere. Then when it wants no more
// of the file, and how little of it it holds.

#include "depend/depfile_parser.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/labelled_cases.h"
#include "unit/heap_peak.h"

namespace velm {
namespace {

using Outcome = DepfileOutcome;

// One row: the bytes of a depfile, the object it is read for, and what must come out. The same row
// runs through each DepfileParserTest below, so its expectation may not depend on how the bytes
// are split.
struct ParseCase {
  const char* name;
  // The rows build this from string literals, so a NUL byte inside a literal would end the text
  // there.
  std::string bytes;
  // Held against the first target only, letter case aside: "MAIN.O" matches "main.o", while
  // "./main.o" does not, and the object as a second target does not count.
  std::string object_file;
  Outcome outcome;
  // Compared as a whole, so order and repeats matter. A row that ends in a fault still lists the
  // names handed over before it, and a kNotOurs row lists none.
  std::vector<std::string> prerequisites;
};

// Puts a CR before each LF, so a continued line end becomes backslash, CR, LF. The input must have
// plain LF ends: a CR LF already there would turn into CR CR LF, and the extra CR is an ordinary
// character to the rows below.
std::string WithCrLf(const std::string& text) {
  std::string converted;
  for (const char c : text) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

// What the main.c texts without system headers must give, in the order of the main.o rule. The
// "greet.h:" and "util/text.h:" rules that -MP adds have other targets, so no name comes twice.
const std::vector<std::string> kMainPrerequisites = {"main.c", "greet.h", "util/text.h"};

// gcc -c -MMD -MP main.c -o main.o
const std::string kGccMmdMp =
    "main.o: main.c greet.h util/text.h\n"
    "greet.h:\n"
    "util/text.h:\n";

// clang -c -MMD -MP main.c -o main.o
const std::string kClangMmdMp =
    "main.o: main.c greet.h util/text.h\n"
    "\n"
    "greet.h:\n"
    "\n"
    "util/text.h:\n";

// gcc -c -MD main.c -o main.o: the system headers too.
const std::string kGccMd =
    "main.o: main.c /usr/include/stdc-predef.h greet.h \\\n"
    " /usr/lib/gcc/x86_64-linux-gnu/12/include/stddef.h util/text.h\n";

// clang -c -MD main.c -o main.o
const std::string kClangMd =
    "main.o: main.c greet.h /usr/lib/llvm-14/lib/clang/14.0.6/include/stddef.h \\\n"
    "  /usr/lib/llvm-14/lib/clang/14.0.6/include/__stddef_max_align_t.h \\\n"
    "  util/text.h\n";

// gcc -c -MMD long.c -o long.o, and clang's, which indents by two.
const std::string kGccLongLines =
    "long.o: long.c include/velm_generated_headers/shared_definitions_01.h \\\n"
    " include/velm_generated_headers/shared_definitions_02.h \\\n"
    " include/velm_generated_headers/shared_definitions_03.h \\\n"
    " include/velm_generated_headers/shared_definitions_04.h \\\n"
    " include/velm_generated_headers/shared_definitions_05.h\n";
// Differs from the text above in the indent alone and must give the same names, so the number of
// blanks after a continued line end may not matter.
const std::string kClangLongLines =
    "long.o: long.c include/velm_generated_headers/shared_definitions_01.h \\\n"
    "  include/velm_generated_headers/shared_definitions_02.h \\\n"
    "  include/velm_generated_headers/shared_definitions_03.h \\\n"
    "  include/velm_generated_headers/shared_definitions_04.h \\\n"
    "  include/velm_generated_headers/shared_definitions_05.h\n";
// One name for each word of either text above. The backslash, the line end and the indent together
// only separate names; none of them may leave an empty name or a stray character behind.
const std::vector<std::string> kLongPrerequisites = {
    "long.c",
    "include/velm_generated_headers/shared_definitions_01.h",
    "include/velm_generated_headers/shared_definitions_02.h",
    "include/velm_generated_headers/shared_definitions_03.h",
    "include/velm_generated_headers/shared_definitions_04.h",
    "include/velm_generated_headers/shared_definitions_05.h"};

// gcc -c -MMD -MP 'odd names.c' -o 'sub dir/odd names.o', the source
// including "sub dir/my header.h", "price$list.h", "no#1.h" and "col:on.h".
const std::string kGccOddNames =
    "sub\\ dir/odd\\ names.o: odd\\ names.c sub\\ dir/my\\ header.h price$$list.h \\\n"
    " no\\#1.h col:on.h\n"
    "sub\\ dir/my\\ header.h:\n"
    "price$$list.h:\n"
    "no\\#1.h:\n"
    "col:on.h:\n";
// The escapes are those of the GCC text; the indent and the empty lines between the header rules
// are what differs.
const std::string kClangOddNames =
    "sub\\ dir/odd\\ names.o: odd\\ names.c sub\\ dir/my\\ header.h price$$list.h \\\n"
    "  no\\#1.h col:on.h\n"
    "\n"
    "sub\\ dir/my\\ header.h:\n"
    "\n"
    "price$$list.h:\n"
    "\n"
    "no\\#1.h:\n"
    "\n"
    "col:on.h:\n";
// The names with the escapes undone: backslash and blank give a blank, "$$" gives "$", and
// backslash and "#" give "#". The colon in "col:on.h" has no escape and must stay part of the
// name, also in the rule "col:on.h:", where only the last colon ends the target.
const std::vector<std::string> kOddPrerequisites = {"odd names.c", "sub dir/my header.h",
                                                    "price$list.h", "no#1.h", "col:on.h"};

// What the parser handed over, and how it ended.
struct Parsed {
  // Has no value until Finish has returned.
  DepfileOutcome outcome;
  std::vector<std::string> prerequisites;
};

// Feeds the pieces one after another, as a reader of the file would.
Parsed ParsePieces(const std::vector<std::string_view>& pieces, std::string_view object_file) {
  // Filled from two sides: the sink appends names during Feed and Finish, and the outcome is
  // stored last.
  Parsed parsed;
  const PrerequisiteSink collect = [&](std::string_view name) {
    // The sink is given a view, so the name is copied here and the later comparison does not rest
    // on the parser's memory.
    parsed.prerequisites.emplace_back(name);
    // True asks for more, so a file is read to its end unless the parser itself stops.
    // DepfileParserStopTest covers a sink that refuses.
    return true;
  };
  // One parser for all the pieces: what it knows of a half-read name, escape or line end has to
  // last from one Feed to the next.
  DepfileParser parser(object_file);
  // The result of Feed is ignored on purpose of the check: pieces go on coming after it has said
  // false, and they must change nothing. With "main.o: main.c | stamp.h" in pieces of one byte,
  // stamp.h is still fed after the "|", yet the list must stay at main.c.
  for (const std::string_view piece : pieces) parser.Feed(piece, collect);
  // Finish needs the sink too. In "main.o: main.c greet.h" without a line end, no byte shows that
  // greet.h is over, so only the end of the file can complete that name.
  parsed.outcome = parser.Finish(collect);
  return parsed;
}

// Cuts bytes into views of size bytes, the last one shorter if need be: the 8 bytes "main.o:\n" in
// threes give "mai", "n.o" and ":\n". Empty bytes give no piece at all, so that the parser sees
// Finish alone. The size must be above zero, or the loop would not advance, and the bytes must
// outlive the views.
std::vector<std::string_view> Chunks(std::string_view bytes, std::size_t size) {
  std::vector<std::string_view> chunks;
  for (std::size_t at = 0; at < bytes.size(); at += size) chunks.push_back(bytes.substr(at, size));
  return chunks;
}

// Holds the one comparison that the three tests share; they differ only in the pieces they hand to
// it.
class DepfileParserTest : public ::testing::TestWithParam<ParseCase> {
 protected:
  // Uses EXPECT, not ASSERT, so that a wrong outcome does not hide the list of names, and a
  // failure at one cut does not keep a caller's loop from trying the others.
  void ExpectParsed(const std::vector<std::string_view>& pieces) const {
    const ParseCase& c = GetParam();
    const Parsed parsed = ParsePieces(pieces, c.object_file);
    EXPECT_EQ(parsed.outcome, c.outcome);
    EXPECT_EQ(parsed.prerequisites, c.prerequisites);
  }
};

// The whole text as a single piece. For the Empty row this is one Feed with no bytes, whereas
// Chunks makes no Feed.
TEST_P(DepfileParserTest, GivesThePrerequisitesOfTheObject) { ExpectParsed({GetParam().bytes}); }

// A reader hands over what one read gave: the cut may fall inside a name,
// an escape, a continued line end or a CR LF.
TEST_P(DepfileParserTest, GivesTheSameInPiecesOfAFewBytes) {
  // Size 1 separates all neighbouring bytes. With the larger sizes a pair such as CR LF or "$$"
  // falls within one piece at some offsets and across two at others.
  for (const std::size_t size : {1, 2, 3, 7}) {
    // Lasts to the end of the loop body and names the size in a failure, which the row's name
    // alone would not tell.
    SCOPED_TRACE("pieces of " + std::to_string(size));
    ExpectParsed(Chunks(GetParam().bytes, size));
  }
}

TEST_P(DepfileParserTest, GivesTheSameWhereverTheFileIsCutInTwo) {
  // A view of the parameter's own string, which lives as long as the test runs; nothing is copied
  // for the cuts.
  const std::string_view bytes = GetParam().bytes;
  // The end is included, so the first and the last round put an empty part before or behind the
  // whole text: 8 bytes give 9 cuts. At cut == size substr still gives an empty view; one further
  // it would throw.
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    // An empty read between the two is nothing.
    ExpectParsed({bytes.substr(0, cut), {}, bytes.substr(cut)});
  }
}

// Both compilers' texts are held against the same lists where they name the same files. The CR LF
// rows are made from the LF texts, so a change to one of those texts reaches both rows, and the
// expected names must follow in each.
INSTANTIATE_TEST_SUITE_P(
    CompilerOutput, DepfileParserTest,
    ::testing::Values(
        ParseCase{"GccMmd", "main.o: main.c greet.h util/text.h\n", "main.o", Outcome::kComplete,
                  kMainPrerequisites},
        ParseCase{"GccMmdMp", kGccMmdMp, "main.o", Outcome::kComplete, kMainPrerequisites},
        ParseCase{"ClangMmdMp", kClangMmdMp, "main.o", Outcome::kComplete, kMainPrerequisites},
        ParseCase{"GccMd",
                  kGccMd,
                  "main.o",
                  Outcome::kComplete,
                  {"main.c", "/usr/include/stdc-predef.h", "greet.h",
                   "/usr/lib/gcc/x86_64-linux-gnu/12/include/stddef.h", "util/text.h"}},
        ParseCase{
            "ClangMd",
            kClangMd,
            "main.o",
            Outcome::kComplete,
            {"main.c", "greet.h", "/usr/lib/llvm-14/lib/clang/14.0.6/include/stddef.h",
             "/usr/lib/llvm-14/lib/clang/14.0.6/include/__stddef_max_align_t.h", "util/text.h"}},
        ParseCase{"GccLongContinuedLines", kGccLongLines, "long.o", Outcome::kComplete,
                  kLongPrerequisites},
        ParseCase{"ClangLongContinuedLines", kClangLongLines, "long.o", Outcome::kComplete,
                  kLongPrerequisites},
        ParseCase{"GccBlanksDollarsHashesColons", kGccOddNames, "sub dir/odd names.o",
                  Outcome::kComplete, kOddPrerequisites},
        ParseCase{"ClangBlanksDollarsHashesColons", kClangOddNames, "sub dir/odd names.o",
                  Outcome::kComplete, kOddPrerequisites},
        ParseCase{"GccMdWithCrLf",
                  WithCrLf(kGccMd),
                  "main.o",
                  Outcome::kComplete,
                  {"main.c", "/usr/include/stdc-predef.h", "greet.h",
                   "/usr/lib/gcc/x86_64-linux-gnu/12/include/stddef.h", "util/text.h"}},
        ParseCase{"ClangMmdMpWithCrLf", WithCrLf(kClangMmdMp), "main.o", Outcome::kComplete,
                  kMainPrerequisites},
        ParseCase{"OddNamesWithCrLf", WithCrLf(kGccOddNames), "sub dir/odd names.o",
                  Outcome::kComplete, kOddPrerequisites}),
    test_support::CaseName());

INSTANTIATE_TEST_SUITE_P(
    Syntax, DepfileParserTest,
    ::testing::Values(
        ParseCase{"LastLineWithoutLineEnd",
                  "main.o: main.c greet.h",
                  "main.o",
                  Outcome::kComplete,
                  {"main.c", "greet.h"}},
        ParseCase{"NoPrerequisites", "main.o:\n", "main.o", Outcome::kComplete, {}},
        ParseCase{"TargetLetterCaseDiffers",
                  "MAIN.O: main.c\n",
                  "main.o",
                  Outcome::kComplete,
                  {"main.c"}},
        ParseCase{
            "SeveralTargets", "main.o main.d: main.c\n", "main.o", Outcome::kComplete, {"main.c"}},
        ParseCase{
            "BlankBeforeTheColon", "main.o : main.c\n", "main.o", Outcome::kComplete, {"main.c"}},
        ParseCase{"TabsAndCommentsAndEmptyLines",
                  "# written by hand\n\nmain.o:\tmain.c # the source\n\t greet.h:\n",
                  "main.o",
                  Outcome::kComplete,
                  {"main.c"}},
        ParseCase{"FurtherRuleForTheObjectAdds",
                  "main.o: main.c\nx.h:\nmain.o: extra.h\n",
                  "main.o",
                  Outcome::kComplete,
                  {"main.c", "extra.h"}},
        ParseCase{"FurtherRuleForAnotherTargetAddsNothing",
                  "main.o: main.c\nother.o: x.h\n",
                  "main.o",
                  Outcome::kComplete,
                  {"main.c"}},
        ParseCase{"ContinuationInsideAName",
                  "main.o: gre\\\net.h\n",
                  "main.o",
                  Outcome::kComplete,
                  {"gre", "et.h"}},
        ParseCase{"ContinuationRightAfterTheColon",
                  "main.o:\\\r\n main.c\r\n",
                  "main.o",
                  Outcome::kComplete,
                  {"main.c"}},
        // Any backslash but those before a blank, "#" or the line end is an
        // ordinary character; a tab behind one still ends the name.
        ParseCase{"OrdinaryBackslashes",
                  "main.o: dos\\path.h a\\\\b.h tab\\\tname.h\n",
                  "main.o",
                  Outcome::kComplete,
                  {"dos\\path.h", "a\\\\b.h", "tab\\", "name.h"}},
        ParseCase{"NoBlankBehindTheColon",
                  "main.o:new.h main.c\n",
                  "main.o",
                  Outcome::kComplete,
                  {"new.h", "main.c"}},
        ParseCase{"DriveLetters",
                  "c:/src/main.o: c:/src/main.c C:\\inc\\x.h\n",
                  "c:/src/main.o",
                  Outcome::kComplete,
                  {"c:/src/main.c", "C:\\inc\\x.h"}},
        ParseCase{"BackslashBeforeAContinuedLineEnd",
                  "main.o: a\\\\\nb.h\n",
                  "main.o",
                  Outcome::kComplete,
                  {"a\\", "b.h"}},
        ParseCase{"BackslashBeforeBlankAfterABackslash",
                  "main.o: a\\\\ b.h\n",
                  "main.o",
                  Outcome::kComplete,
                  {"a\\ b.h"}},
        ParseCase{"LoneCarriageReturnIsPartOfAName",
                  "main.o: a\rb.h\n",
                  "main.o",
                  Outcome::kComplete,
                  {"a\rb.h"}},
        // Not cut: the continued line goes on with an empty one.
        ParseCase{"ContinuedLineThenAnEmptyLine",
                  "main.o: main.c \\\n\n",
                  "main.o",
                  Outcome::kComplete,
                  {"main.c"}},
        ParseCase{"LoneCarriageReturnAtTheEnd",
                  "main.o: a.h \r",
                  "main.o",
                  Outcome::kComplete,
                  {"a.h", "\r"}},
        ParseCase{"DriveLetterInATarget",
                  "c:/src/main.o: c:/src/main.c\n",
                  "c:/src/main.o",
                  Outcome::kComplete,
                  {"c:/src/main.c"}}),
    test_support::CaseName());

// Ours (the first target is the object), but not what the compilers write:
// unparsable, with what came before the fault.
INSTANTIATE_TEST_SUITE_P(
    Malformed, DepfileParserTest,
    ::testing::Values(
        ParseCase{"TruncatedAfterABackslash",
                  "main.o: main.c greet.h \\",
                  "main.o",
                  Outcome::kUnparsable,
                  {"main.c", "greet.h"}},
        ParseCase{"TruncatedBetweenCrAndLf",
                  "main.o: main.c \\\r",
                  "main.o",
                  Outcome::kUnparsable,
                  {"main.c"}},
        ParseCase{"TruncatedInsideAName",
                  "main.o: main.c gre\\",
                  "main.o",
                  Outcome::kUnparsable,
                  {"main.c"}},
        ParseCase{"TruncatedInsideAComment",
                  "main.o: main.c # cut \\",
                  "main.o",
                  Outcome::kUnparsable,
                  {"main.c"}},
        // Cut after a continued line: the names it went on with are lost.
        ParseCase{"EndsAfterAContinuedLine",
                  "main.o: main.c greet.h \\\n",
                  "main.o",
                  Outcome::kUnparsable,
                  {"main.c", "greet.h"}},
        ParseCase{"EndsAfterAContinuedLineWithCrLf",
                  "main.o: main.c greet.h \\\r\n",
                  "main.o",
                  Outcome::kUnparsable,
                  {"main.c", "greet.h"}},
        ParseCase{"EndsAfterAContinuationInsideAName",
                  "main.o: main.c gre\\\n",
                  "main.o",
                  Outcome::kUnparsable,
                  {"main.c", "gre"}},
        ParseCase{"EndsAfterAContinuationRightAfterTheColon",
                  "main.o:\\\r\n",
                  "main.o",
                  Outcome::kUnparsable,
                  {}},
        ParseCase{"EndsAfterAContinuedEmptyLine",
                  "main.o: main.c\n\\\n",
                  "main.o",
                  Outcome::kUnparsable,
                  {"main.c"}},
        ParseCase{"EndsAfterAContinuedComment",
                  "main.o: main.c\n# cut \\\n",
                  "main.o",
                  Outcome::kUnparsable,
                  {"main.c"}},
        ParseCase{"EndsAfterAContinuedCommentWithCrLf",
                  "main.o: main.c # cut \\\r\n",
                  "main.o",
                  Outcome::kUnparsable,
                  {"main.c"}},
        ParseCase{"EndsAfterAContinuedHeaderRule",
                  "main.o: main.c greet.h\ngreet.h: \\\n",
                  "main.o",
                  Outcome::kUnparsable,
                  {"main.c", "greet.h"}},
        ParseCase{"EndsAfterAContinuedHeaderRuleWithCrLf",
                  "main.o: main.c greet.h\r\ngreet.h:\\\r\n",
                  "main.o",
                  Outcome::kUnparsable,
                  {"main.c", "greet.h"}},
        ParseCase{"DoubleColonRule", "main.o:: main.c\n", "main.o", Outcome::kUnparsable, {}},
        ParseCase{"OrderOnlyPrerequisites",
                  "main.o: main.c | stamp.h\n",
                  "main.o",
                  Outcome::kUnparsable,
                  {"main.c"}},
        ParseCase{"RuleWithoutColon", "main.o main.c\n", "main.o", Outcome::kUnparsable, {}},
        ParseCase{"TargetAloneAtTheEnd", "main.o", "main.o", Outcome::kUnparsable, {}},
        ParseCase{"FurtherRuleWithoutColon",
                  "main.o: main.c\ngreet.h\n",
                  "main.o",
                  Outcome::kUnparsable,
                  {"main.c"}},
        ParseCase{"Recipe",
                  "main.o: main.c\n\tcc -c main.c\n",
                  "main.o",
                  Outcome::kUnparsable,
                  {"main.c"}},
        ParseCase{
            "Variable", "main.o: main.c $(HEADERS)\n", "main.o", Outcome::kUnparsable, {"main.c"}},
        ParseCase{
            "DollarAtTheEnd", "main.o: main.c price$", "main.o", Outcome::kUnparsable, {"main.c"}},
        ParseCase{"DoubleColonInAFurtherRule",
                  "main.o: main.c\nx.h:: y.h\n",
                  "main.o",
                  Outcome::kUnparsable,
                  {"main.c"}}),
    test_support::CaseName());

// Any other file of the depfile's name is left alone, whatever follows.
INSTANTIATE_TEST_SUITE_P(
    NotOurs, DepfileParserTest,
    ::testing::Values(
        ParseCase{"DLanguageSource",
                  "module util.text;\n\nimport std.stdio;\n\nvoid upper(string s) {}\n",
                  "util/text.o",
                  Outcome::kNotOurs,
                  {}},
        ParseCase{
            "RuleForAnotherTarget", "other.o: main.c greet.h\n", "main.o", Outcome::kNotOurs, {}},
        ParseCase{"SameFileNamedAnotherWay", "./main.o: main.c\n", "main.o", Outcome::kNotOurs, {}},
        ParseCase{"ObjectOnlyAsASecondTarget",
                  "main.d main.o: main.c\n",
                  "main.o",
                  Outcome::kNotOurs,
                  {}},
        ParseCase{"Empty", "", "main.o", Outcome::kNotOurs, {}},
        ParseCase{
            "OnlyCommentsAndBlankLines", "# nothing\n\n  \n", "main.o", Outcome::kNotOurs, {}},
        ParseCase{"NoTargetBeforeTheColon", ": main.c\n", "main.o", Outcome::kNotOurs, {}},
        ParseCase{"FaultInTheFirstTarget", "$(OBJ): main.c\n", "main.o", Outcome::kNotOurs, {}},
        ParseCase{"TruncatedFirstTarget", "main.o\\", "main.o", Outcome::kNotOurs, {}},
        ParseCase{"OnlyAContinuedEmptyLine", "\\\n", "main.o", Outcome::kNotOurs, {}},
        ParseCase{"ForeignFileCutAfterAContinuedLine",
                  "other.o: main.c \\\n",
                  "main.o",
                  Outcome::kNotOurs,
                  {}},
        ParseCase{
            "FaultAfterAForeignTarget", "other.o: main.c \\", "main.o", Outcome::kNotOurs, {}}),
    test_support::CaseName());

// Feed tells when the rest of the file cannot change the outcome.
struct WantsMoreCase {
  const char* name;
  // Given to a fresh parser for main.o in one Feed. Finish is not called, so an unfinished text
  // here is a file still being read, not one cut short.
  std::string bytes;
  // The result expected from that Feed: false once no further byte could change the outcome or add
  // a name.
  bool wants_more;
};

// Adds nothing to the base; a suite of its own keeps these rows apart from the ParseCase rows,
// whose parameter type differs.
class DepfileParserWantsMoreTest : public ::testing::TestWithParam<WantsMoreCase> {};

TEST_P(DepfileParserWantsMoreTest, SaysWhetherToReadOn) {
  const WantsMoreCase& c = GetParam();
  DepfileParser parser("main.o");
  // Accepts every name, so a false from Feed can only be the parser's own decision.
  const PrerequisiteSink any = [](std::string_view) { return true; };
  EXPECT_EQ(parser.Feed(c.bytes, any), c.wants_more);
}

// "MAIN." can still become main.o, but "main.obj" is already too long, so the answer is false
// before any colon or line end. After complete rules of the object the answer stays true, since a
// later "main.o: extra.h" would add a name. After a continued line it is true as well: ending
// there is unparsable, going on may be complete.
INSTANTIATE_TEST_SUITE_P(
    Cases, DepfileParserWantsMoreTest,
    ::testing::Values(WantsMoreCase{"FirstTargetSoFarTheObject", "MAIN.", true},
                      WantsMoreCase{"FirstTargetNoLongerTheObject", "main.obj", false},
                      WantsMoreCase{"RuleForAnotherTarget", "other.o: main.c\n", false},
                      WantsMoreCase{"RulesOfTheObject", "main.o: main.c\ngreet.h:\n", true},
                      WantsMoreCase{"CutAfterAContinuedLine", "main.o: main.c \\\n", true},
                      WantsMoreCase{"Fault", "main.o: main.c | stamp.h\n", false}),
    test_support::CaseName());

// velm stops at the first prerequisite newer than the object: nothing
// after it is read, not even a fault.
TEST(DepfileParserStopTest, ReadsNothingOnceTheSinkWantsNoMore) {
  DepfileParser parser("main.o");
  std::vector<std::string> names;
  // Records the name before refusing it, so greet.h itself is in the list and whatever came after
  // it would show up there too.
  const PrerequisiteSink until_greet = [&](std::string_view name) {
    names.emplace_back(name);
    return name != "greet.h";
  };
  // Only main.c has been handed over so far: "gre" touches the end of the piece and may go on in
  // the next.
  EXPECT_TRUE(parser.Feed("main.o: main.c gre", until_greet));
  // The blank after "et.h" completes greet.h, the sink refuses, and the rest of this same piece
  // must be dropped: util/text.h may not reach the sink.
  EXPECT_FALSE(parser.Feed("et.h util/text.h\n", until_greet));
  // This piece would normally add more.h and then fail at the "|". Once stopped, the parser must
  // do neither.
  EXPECT_FALSE(parser.Feed("main.o: more.h | stamp.h\n", until_greet));
  // A stop asked for by the sink counts as a complete read, not as a fault, although neither the
  // rest of the rule nor the bad piece was parsed.
  EXPECT_EQ(parser.Finish(until_greet), Outcome::kComplete);
  EXPECT_EQ(names, (std::vector<std::string>{"main.c", "greet.h"}));
}

// The depfile is never held whole, nor its names: what the parser holds at
// once is bounded by its longest name, however long the file.
struct MemoryCase {
  const char* name;
  // Fed in whole pieces of 64 KiB, so another value is rounded up to the next multiple; 1024 *
  // 1024 makes 16 pieces.
  std::size_t long_name_length;  // 0: none
  // In bytes; the measured peak must stay below it, not reach it.
  std::size_t bound;
};

// Carries the parameter type only.
class DepfileParserMemoryTest : public ::testing::TestWithParam<MemoryCase> {};

// Feeds one long rule and checks three things at the end: the outcome, the heap peak and the
// number of names. The count matters as much as the peak, since a parser that dropped its input
// would also hold little.
TEST_P(DepfileParserMemoryTest, HoldsNoMoreThanItsLongestName) {
  const MemoryCase& c = GetParam();
  // 64 KiB of continued lines " h.h ", read 64 times over: a file of 4 MiB
  // in short names.
  std::string lines;
  while (lines.size() < 64 * 1024) lines += " h.h \\\n";
  // Has no blank or line end in it, so pieces fed in a row run together into one name.
  const std::string long_name_piece(64 * 1024, 'x');
  // The names are counted and not kept: a list of them would itself take heap while the peak is
  // measured.
  std::size_t names = 0;
  const PrerequisiteSink count = [&](std::string_view) {
    ++names;
    return true;
  };
  DepfileParser parser("m1.o");

  // Comes after the test data is built. The lines alone take over 64 KiB and would exceed the 1024
  // bytes allowed for ShortNames if they counted.
  const test_support::HeapPeak peak;
  // Ends in a continued line, so that all that follows belongs to this one rule and each h.h is a
  // prerequisite of the object.
  parser.Feed("m1.o: m1.c \\\n", count);
  // Runs not at all for length 0. The long name is ended by the blank that the lines start with,
  // not by anything fed here.
  for (std::size_t fed = 0; fed < c.long_name_length; fed += long_name_piece.size()) {
    parser.Feed(long_name_piece, count);
  }
  // The text begins with a blank and ends in a continued line, so its copies join without merging
  // two names or ending the rule.
  for (int i = 0; i < 64; ++i) parser.Feed(lines, count);
  // Without a backslash at its end, this line closes the rule. If the file stopped after the
  // copies above, it would end on a continued line and Finish would give kUnparsable.
  parser.Feed(" h.h\n", count);
  // Called before the peak is read, so that what Finish takes counts too.
  EXPECT_EQ(parser.Finish(count), Outcome::kComplete);
  // Keeping the file would fail in both rows: 4 MiB of short names against 1024 bytes, and 5 MiB
  // in all against 4 MiB. For ShortNames even a copy of one 64 KiB piece is too much.
  EXPECT_LT(peak.Bytes(), c.bound);

  // One for m1.c, one for the long name if there is one, and one for the last h.h. Each line is 7
  // bytes, and 9363 of them are the first to reach 64 KiB (65541 bytes), so the copies give 64 *
  // 9363 = 599232 names. A name lost or split where two pieces meet would change the sum.
  EXPECT_EQ(names, 1 + (c.long_name_length != 0) + 64 * (lines.size() / 7) + 1);
}

// The second bound has to leave room for the 1 MiB name itself and for the growth of its buffer,
// yet stay under the size of the whole file, or the row would prove nothing.
INSTANTIATE_TEST_SUITE_P(Cases, DepfileParserMemoryTest,
                         ::testing::Values(MemoryCase{"ShortNames", 0, 1024},
                                           // 1 MiB of a 5 MiB file
                                           MemoryCase{"OneLongName", 1024 * 1024, 4 * 1024 * 1024}),
                         test_support::CaseName());

}  // namespace
}  // namespace velm
