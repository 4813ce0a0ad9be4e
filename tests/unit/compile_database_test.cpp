// compile_commands.json as velm writes it: its exact layout, and strings of
// any bytes escaped so that every reader takes them.

#include "make/compile_database.h"
#include "common/labelled_cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velm {
namespace {

using namespace std::string_literals;

TEST(CompileDatabaseTest, WritesOneObjectPerModuleInTheOrderGiven) {
  const std::vector<CompileDatabaseEntry> modules = {
      {"gcc -c -DNAME=\\\"velm\\\" main.c -o main.o", "main.c", "main.o"},
      {"gcc -c \"my util.c\" -o util.o", "my util.c", "out\\util.o"},
  };
  // The one directory argument is repeated in every object. In the first command a backslash and a
  // quote stand together, and each is escaped by itself: two characters become four.
  EXPECT_EQ(CompileDatabaseText("/home/ann/\"velm\"", modules),
            "[\n"
            "  {\n"
            "    \"directory\": \"/home/ann/\\\"velm\\\"\",\n"
            "    \"command\": \"gcc -c -DNAME=\\\\\\\"velm\\\\\\\" main.c -o main.o\",\n"
            "    \"file\": \"main.c\",\n"
            "    \"output\": \"main.o\"\n"
            "  },\n"
            "  {\n"
            "    \"directory\": \"/home/ann/\\\"velm\\\"\",\n"
            "    \"command\": \"gcc -c \\\"my util.c\\\" -o util.o\",\n"
            "    \"file\": \"my util.c\",\n"
            "    \"output\": \"out\\\\util.o\"\n"
            "  }\n"
            "]\n");
}

// With no modules the brackets close on one line, without the line break that otherwise follows
// the opening one.
TEST(CompileDatabaseTest, WritesAnEmptyArrayForNoModules) {
  EXPECT_EQ(CompileDatabaseText("/home/ann", {}), "[]\n");
}

// Cases print as their label when a test fails.
using test_support::PrintTo;

// escaped is what stands between the quotes in the output. Both texts are std::string so that they
// can hold a zero byte.
struct EscapeCase {
  const char* name;
  std::string text;
  std::string escaped;
};

class CompileDatabaseEscapeTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(CompileDatabaseEscapeTest, EscapesEveryString) {
  const std::vector<CompileDatabaseEntry> modules = {
      {GetParam().text, GetParam().text, GetParam().text}};
  const std::string text = CompileDatabaseText(GetParam().text, modules);
  const std::string value = "\"" + GetParam().escaped + "\"";
  // The pattern runs from the indentation to the line end, so an extra or a lost byte anywhere in
  // the value makes the search fail.
  EXPECT_NE(text.find("    \"directory\": " + value + ",\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    \"command\": " + value + ",\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    \"file\": " + value + ",\n"), std::string::npos) << text;
  // The last member of the object, hence no comma before the line end.
  EXPECT_NE(text.find("    \"output\": " + value + "\n"), std::string::npos) << text;
}

// A broken sequence costs only the bytes that cannot be used: in C3 C3 A9 the first C3 is escaped,
// reading resumes at the next byte, and C3 A9 passes as one character. Overlong forms, surrogates
// and values above U+10FFFF have the shape of UTF-8 but are not valid, so each of their bytes is
// escaped. ControlBytes needs the s suffix, as a plain literal would end at its zero byte.
INSTANTIATE_TEST_SUITE_P(
    Bytes, CompileDatabaseEscapeTest,
    testing::Values(
        EscapeCase{"PrintableAscii", "cc -c a/b.c {x}[y]:'z'", "cc -c a/b.c {x}[y]:'z'"},
        EscapeCase{"Empty", "", ""}, EscapeCase{"Quote", "a\"b", "a\\\"b"},
        EscapeCase{"Backslash", "a\\b\\", "a\\\\b\\\\"}, EscapeCase{"Tab", "a\tb", "a\\u0009b"},
        EscapeCase{"LineEnds", "a\r\nb", "a\\u000d\\u000ab"},
        EscapeCase{"ControlBytes", "\0\x01\x1F"s, "\\u0000\\u0001\\u001f"},
        EscapeCase{"Delete", "a\x7F", "a\\u007f"},
        EscapeCase{"TwoByteUtf8", "caf\xC3\xA9", "caf\xC3\xA9"},
        EscapeCase{"ThreeByteUtf8", "5\xE2\x82\xAC", "5\xE2\x82\xAC"},
        EscapeCase{"FourByteUtf8", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        // U+0080, U+07FF, U+0800, U+D7FF, U+E000, U+FFFF, U+10000, U+10FFFF.
        EscapeCase{"Utf8Boundaries",
                   "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"
                   "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
                   "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"
                   "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        EscapeCase{"LoneContinuationBytes", "a\x80\xBF", "a\\u0080\\u00bf"},
        EscapeCase{"SequenceCutByTheEnd", "a\xE2\x82", "a\\u00e2\\u0082"},
        EscapeCase{"SequenceCutByAnAsciiByte", "\xF0\x9F\x98x", "\\u00f0\\u009f\\u0098x"},
        EscapeCase{"SequenceCutByALeadByte", "\xC3\xC3\xA9", "\\u00c3\xC3\xA9"},
        EscapeCase{"OverlongForms", "\xC0\xAF\xC1\xBF\xE0\x80\xAF\xF0\x8F\xBF\xBF",
                   "\\u00c0\\u00af\\u00c1\\u00bf\\u00e0\\u0080\\u00af"
                   "\\u00f0\\u008f\\u00bf\\u00bf"},
        EscapeCase{"Surrogates", "\xED\xA0\x80\xED\xBF\xBF",
                   "\\u00ed\\u00a0\\u0080\\u00ed\\u00bf\\u00bf"},
        EscapeCase{"AboveTheLastCodePoint", "\xF4\x90\x80\x80\xF5\x80\x80\x80",
                   "\\u00f4\\u0090\\u0080\\u0080\\u00f5\\u0080\\u0080\\u0080"},
        EscapeCase{"BytesThatLeadNothing", "\xFE\xFFz", "\\u00fe\\u00ffz"},
        EscapeCase{"Latin1Name", "caf\xE9.c", "caf\\u00e9.c"}),
    test_support::CaseName());

}  // namespace
}  // namespace velm
