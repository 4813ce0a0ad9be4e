// The depfile parser: what GCC 12 and Clang 14 write (taken from their real
// output), the same with CR LF line ends, the other files that may carry a
// depfile's name, and files the compilers never write.

#include "depend/depfile_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velm {
namespace {

using Kind = Depfile::Kind;

struct ParseCase {
  const char* name;
  std::string bytes;
  std::string object_file;
  Kind kind;
  std::vector<std::string> prerequisites;
};

std::string WithCrLf(const std::string& text) {
  std::string converted;
  for (const char c : text) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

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
const std::string kClangLongLines =
    "long.o: long.c include/velm_generated_headers/shared_definitions_01.h \\\n"
    "  include/velm_generated_headers/shared_definitions_02.h \\\n"
    "  include/velm_generated_headers/shared_definitions_03.h \\\n"
    "  include/velm_generated_headers/shared_definitions_04.h \\\n"
    "  include/velm_generated_headers/shared_definitions_05.h\n";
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
const std::vector<std::string> kOddPrerequisites = {"odd names.c", "sub dir/my header.h",
                                                    "price$list.h", "no#1.h", "col:on.h"};

class DepfileParserTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DepfileParserTest, GivesThePrerequisitesOfTheObject) {
  const ParseCase& c = GetParam();
  const Depfile depfile = ParseDepfile(c.bytes, c.object_file);
  EXPECT_EQ(depfile.kind, c.kind);
  EXPECT_EQ(depfile.prerequisites, c.prerequisites);
}

std::string CaseName(const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    CompilerOutput, DepfileParserTest,
    ::testing::Values(
        ParseCase{"GccMmd", "main.o: main.c greet.h util/text.h\n", "main.o", Kind::kComplete,
                  kMainPrerequisites},
        ParseCase{"GccMmdMp", kGccMmdMp, "main.o", Kind::kComplete, kMainPrerequisites},
        ParseCase{"ClangMmdMp", kClangMmdMp, "main.o", Kind::kComplete, kMainPrerequisites},
        ParseCase{"GccMd", kGccMd, "main.o", Kind::kComplete,
                  {"main.c", "/usr/include/stdc-predef.h", "greet.h",
                   "/usr/lib/gcc/x86_64-linux-gnu/12/include/stddef.h", "util/text.h"}},
        ParseCase{"ClangMd", kClangMd, "main.o", Kind::kComplete,
                  {"main.c", "greet.h", "/usr/lib/llvm-14/lib/clang/14.0.6/include/stddef.h",
                   "/usr/lib/llvm-14/lib/clang/14.0.6/include/__stddef_max_align_t.h",
                   "util/text.h"}},
        ParseCase{"GccLongContinuedLines", kGccLongLines, "long.o", Kind::kComplete,
                  kLongPrerequisites},
        ParseCase{"ClangLongContinuedLines", kClangLongLines, "long.o", Kind::kComplete,
                  kLongPrerequisites},
        ParseCase{"GccBlanksDollarsHashesColons", kGccOddNames, "sub dir/odd names.o",
                  Kind::kComplete, kOddPrerequisites},
        ParseCase{"ClangBlanksDollarsHashesColons", kClangOddNames, "sub dir/odd names.o",
                  Kind::kComplete, kOddPrerequisites},
        ParseCase{"GccMdWithCrLf", WithCrLf(kGccMd), "main.o", Kind::kComplete,
                  {"main.c", "/usr/include/stdc-predef.h", "greet.h",
                   "/usr/lib/gcc/x86_64-linux-gnu/12/include/stddef.h", "util/text.h"}},
        ParseCase{"ClangMmdMpWithCrLf", WithCrLf(kClangMmdMp), "main.o", Kind::kComplete,
                  kMainPrerequisites},
        ParseCase{"OddNamesWithCrLf", WithCrLf(kGccOddNames), "sub dir/odd names.o",
                  Kind::kComplete, kOddPrerequisites}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Syntax, DepfileParserTest,
    ::testing::Values(
        ParseCase{"LastLineWithoutLineEnd", "main.o: main.c greet.h", "main.o", Kind::kComplete,
                  {"main.c", "greet.h"}},
        ParseCase{"NoPrerequisites", "main.o:\n", "main.o", Kind::kComplete, {}},
        ParseCase{"TargetLetterCaseDiffers", "MAIN.O: main.c\n", "main.o", Kind::kComplete,
                  {"main.c"}},
        ParseCase{"SeveralTargets", "main.o main.d: main.c\n", "main.o", Kind::kComplete,
                  {"main.c"}},
        ParseCase{"BlankBeforeTheColon", "main.o : main.c\n", "main.o", Kind::kComplete,
                  {"main.c"}},
        ParseCase{"TabsAndCommentsAndEmptyLines",
                  "# written by hand\n\nmain.o:\tmain.c # the source\n\t greet.h:\n", "main.o",
                  Kind::kComplete, {"main.c"}},
        ParseCase{"FurtherRuleForTheObjectAdds", "main.o: main.c\nx.h:\nmain.o: extra.h\n",
                  "main.o", Kind::kComplete, {"main.c", "extra.h"}},
        ParseCase{"FurtherRuleForAnotherTargetAddsNothing", "main.o: main.c\nother.o: x.h\n",
                  "main.o", Kind::kComplete, {"main.c"}},
        ParseCase{"ContinuationInsideAName", "main.o: gre\\\net.h\n", "main.o", Kind::kComplete,
                  {"gre", "et.h"}},
        ParseCase{"ContinuationRightAfterTheColon", "main.o:\\\r\n main.c\r\n", "main.o",
                  Kind::kComplete, {"main.c"}},
        // Any backslash but those before a blank, "#" or the line end is an
        // ordinary character; a tab behind one still ends the name.
        ParseCase{"OrdinaryBackslashes", "main.o: dos\\path.h a\\\\b.h tab\\\tname.h\n",
                  "main.o", Kind::kComplete, {"dos\\path.h", "a\\\\b.h", "tab\\", "name.h"}},
        ParseCase{"NoBlankBehindTheColon", "main.o:new.h main.c\n", "main.o", Kind::kComplete,
                  {"new.h", "main.c"}},
        ParseCase{"DriveLetters", "c:/src/main.o: c:/src/main.c C:\\inc\\x.h\n", "c:/src/main.o",
                  Kind::kComplete, {"c:/src/main.c", "C:\\inc\\x.h"}},
        ParseCase{"BackslashBeforeAContinuedLineEnd", "main.o: a\\\\\nb.h\n", "main.o",
                  Kind::kComplete, {"a\\", "b.h"}},
        ParseCase{"BackslashBeforeBlankAfterABackslash", "main.o: a\\\\ b.h\n", "main.o",
                  Kind::kComplete, {"a\\ b.h"}},
        ParseCase{"LoneCarriageReturnIsPartOfAName", "main.o: a\rb.h\n", "main.o",
                  Kind::kComplete, {"a\rb.h"}},
        ParseCase{"DriveLetterInATarget", "c:/src/main.o: c:/src/main.c\n", "c:/src/main.o",
                  Kind::kComplete, {"c:/src/main.c"}}),
    CaseName);

// Ours (the first target is the object), but not what the compilers write:
// unparsable, with what came before the fault.
INSTANTIATE_TEST_SUITE_P(
    Malformed, DepfileParserTest,
    ::testing::Values(
        ParseCase{"TruncatedAfterABackslash", "main.o: main.c greet.h \\", "main.o",
                  Kind::kUnparsable, {"main.c", "greet.h"}},
        ParseCase{"TruncatedBetweenCrAndLf", "main.o: main.c \\\r", "main.o", Kind::kUnparsable,
                  {"main.c"}},
        ParseCase{"TruncatedInsideAName", "main.o: main.c gre\\", "main.o", Kind::kUnparsable,
                  {"main.c"}},
        ParseCase{"TruncatedInsideAComment", "main.o: main.c # cut \\", "main.o",
                  Kind::kUnparsable, {"main.c"}},
        ParseCase{"DoubleColonRule", "main.o:: main.c\n", "main.o", Kind::kUnparsable, {}},
        ParseCase{"OrderOnlyPrerequisites", "main.o: main.c | stamp.h\n", "main.o",
                  Kind::kUnparsable, {"main.c"}},
        ParseCase{"RuleWithoutColon", "main.o main.c\n", "main.o", Kind::kUnparsable, {}},
        ParseCase{"TargetAloneAtTheEnd", "main.o", "main.o", Kind::kUnparsable, {}},
        ParseCase{"FurtherRuleWithoutColon", "main.o: main.c\ngreet.h\n", "main.o",
                  Kind::kUnparsable, {"main.c"}},
        ParseCase{"Recipe", "main.o: main.c\n\tcc -c main.c\n", "main.o", Kind::kUnparsable,
                  {"main.c"}},
        ParseCase{"Variable", "main.o: main.c $(HEADERS)\n", "main.o", Kind::kUnparsable,
                  {"main.c"}},
        ParseCase{"DollarAtTheEnd", "main.o: main.c price$", "main.o", Kind::kUnparsable,
                  {"main.c"}},
        ParseCase{"DoubleColonInAFurtherRule", "main.o: main.c\nx.h:: y.h\n", "main.o",
                  Kind::kUnparsable, {"main.c"}}),
    CaseName);

// Any other file of the depfile's name is left alone, whatever follows.
INSTANTIATE_TEST_SUITE_P(
    NotOurs, DepfileParserTest,
    ::testing::Values(
        ParseCase{"DLanguageSource",
                  "module util.text;\n\nimport std.stdio;\n\nvoid upper(string s) {}\n",
                  "util/text.o", Kind::kNotOurs, {}},
        ParseCase{"RuleForAnotherTarget", "other.o: main.c greet.h\n", "main.o", Kind::kNotOurs,
                  {}},
        ParseCase{"SameFileNamedAnotherWay", "./main.o: main.c\n", "main.o", Kind::kNotOurs, {}},
        ParseCase{"ObjectOnlyAsASecondTarget", "main.d main.o: main.c\n", "main.o",
                  Kind::kNotOurs, {}},
        ParseCase{"Empty", "", "main.o", Kind::kNotOurs, {}},
        ParseCase{"OnlyCommentsAndBlankLines", "# nothing\n\n  \n", "main.o", Kind::kNotOurs,
                  {}},
        ParseCase{"NoTargetBeforeTheColon", ": main.c\n", "main.o", Kind::kNotOurs, {}},
        ParseCase{"FaultInTheFirstTarget", "$(OBJ): main.c\n", "main.o", Kind::kNotOurs, {}},
        ParseCase{"TruncatedFirstTarget", "main.o\\", "main.o", Kind::kNotOurs, {}},
        ParseCase{"FaultAfterAForeignTarget", "other.o: main.c \\", "main.o", Kind::kNotOurs,
                  {}}),
    CaseName);

}  // namespace
}  // namespace velm
