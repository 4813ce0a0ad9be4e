// Response files in the layout velm writes, and faulty ones, as velm-link
// reads them and builds the driver's arguments: the driver's argv or the message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/labelled_cases.h"
#include "velm_link/driver_argv.h"
#include "velm_link/link_request.h"

namespace velm::link {
namespace {

using namespace std::string_literals;
using Argv = std::vector<std::string>;

// Cases print as their label when a test fails.
using test_support::PrintTo;

// Each name has to differ from the others in its table and use only letters, digits and
// underscores, because googletest rejects other suffixes for parameterised tests.
struct WellFormedCase {
  const char* name;
  // A std::string, so that a case can hold a NUL. Such a literal needs the s suffix: without it
  // "MAIN\0.EXE" would end after MAIN.
  std::string bytes;
  Argv argv;
};

struct MalformedCase {
  const char* name;
  std::string bytes;
  // Compared whole, so a change of wording in the reader must be made here too. Line numbers in it
  // count from 1.
  std::string error;
};

// The fixtures hold no state; there are two because the parameter types differ.
class WellFormedResponseTest : public testing::TestWithParam<WellFormedCase> {};
class MalformedResponseTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(WellFormedResponseTest, GivesDriverArguments) {
  const ParsedResponse parsed = ReadLinkRequest(GetParam().bytes);
  // An empty error means the bytes were accepted. Stopping here shows the reader's message instead
  // of a confusing mismatch of arguments.
  ASSERT_EQ(parsed.error, "");
  // The driver's words come first, then objects, libraries, -o with the run file, the map option
  // and last the link options. Order counts: a linker searches a static library such as -lm for
  // symbols that earlier inputs left open.
  EXPECT_EQ(DriverArguments(parsed.request, {"cc"}), GetParam().argv);
}

TEST_P(MalformedResponseTest, GivesMessage) {
  EXPECT_EQ(ReadLinkRequest(GetParam().bytes).error, GetParam().error);
}

// The lines answer in fixed order: objects, run file with options, map, libraries. "+" continues a
// list and ";" ends the input, so even a NUL behind it does no harm. An empty map line keeps its
// place, or TOOLS.LIB would be read as the map. Names starting with "-" or "@" get "./" in front,
// and a map name with a comma goes through -Xlinker because -Wl splits at commas.
const WellFormedCase kWellFormed[] = {
    {"ObjectsObjectEntryMapAndLibrary",
     "MAIN.OBJ+\r\nUTIL.OBJ+\r\nEXTRA.OBJ\r\nMAIN.EXE -lm\r\nMAIN.MAP\r\nTOOLS.LIB\r\n",
     {"cc", "MAIN.OBJ", "UTIL.OBJ", "EXTRA.OBJ", "TOOLS.LIB", "-o", "MAIN.EXE", "-Wl,-Map=MAIN.MAP",
      "-lm"}},
    {"LibraryWithoutMapHasEmptyMapLine",
     "MAIN.OBJ+\r\nUTIL.OBJ+\r\nEXTRA.OBJ\r\nMAIN.EXE -lm\r\n\r\nTOOLS.LIB\r\n",
     {"cc", "MAIN.OBJ", "UTIL.OBJ", "EXTRA.OBJ", "TOOLS.LIB", "-o", "MAIN.EXE", "-lm"}},
    {"MapWithoutLibrariesCarriesSemicolon",
     "MAIN.OBJ+\r\nUTIL.OBJ\r\nMAIN.EXE -lm\r\nMAIN.MAP;\r\n",
     {"cc", "MAIN.OBJ", "UTIL.OBJ", "-o", "MAIN.EXE", "-Wl,-Map=MAIN.MAP", "-lm"}},
    {"NeitherMapNorLibrariesIsLoneSemicolon",
     "MAIN.OBJ+\r\nUTIL.OBJ\r\nMAIN.EXE -lm\r\n;\r\n",
     {"cc", "MAIN.OBJ", "UTIL.OBJ", "-o", "MAIN.EXE", "-lm"}},
    {"EmptyLinkOptionsLeaveOneBlank",
     "MAIN.OBJ\r\nMAIN.EXE \r\n;\r\n",
     {"cc", "MAIN.OBJ", "-o", "MAIN.EXE"}},
    {"SeveralLibraries",
     "MAIN.OBJ\r\nMAIN.EXE \r\n\r\nA.LIB+\r\nB.LIB\r\n",
     {"cc", "MAIN.OBJ", "A.LIB", "B.LIB", "-o", "MAIN.EXE"}},
    {"NoSourceObjectsBeginsWithObjectEntries",
     "EXTRA.OBJ\r\n.EXE -lm\r\n;\r\n",
     {"cc", "EXTRA.OBJ", "-o", ".EXE", "-lm"}},
    {"NoObjectsBeginsWithRunFileLine",
     ".EXE -lm\r\n.MAP;\r\n",
     {"cc", "-o", ".EXE", "-Wl,-Map=.MAP", "-lm"}},
    {"NoObjectsButLibraries", ".EXE \r\n\r\nTOOLS.LIB\r\n", {"cc", "TOOLS.LIB", "-o", ".EXE"}},
    {"LineFeedLineEnds",
     "MAIN.OBJ+\nUTIL.OBJ\nMAIN.EXE -lm\n;\n",
     {"cc", "MAIN.OBJ", "UTIL.OBJ", "-o", "MAIN.EXE", "-lm"}},
    {"OptionsInOrderAfterRunsOfBlanksLastLineUnended",
     "MAIN.OBJ\r\nMAIN.EXE  -lm   -static \r\n;",
     {"cc", "MAIN.OBJ", "-o", "MAIN.EXE", "-lm", "-static"}},
    {"SemicolonEndsTheInput",
     "MAIN.OBJ\r\nMAIN.EXE \r\n;\r\nNOT READ\0\r\n"s,
     {"cc", "MAIN.OBJ", "-o", "MAIN.EXE"}},
    {"SemicolonBehindLibraries",
     "MAIN.OBJ\r\nMAIN.EXE \r\n\r\nT.LIB;\r\nNOT READ\r\n",
     {"cc", "MAIN.OBJ", "T.LIB", "-o", "MAIN.EXE"}},
    {"BlankEntriesNameNothing",
     "+\r\nMAIN.OBJ+\r\n  +\r\nUTIL.OBJ\r\nMAIN.EXE \r\n;\r\n",
     {"cc", "MAIN.OBJ", "UTIL.OBJ", "-o", "MAIN.EXE"}},
    {"EmptyLinesAtTheEndAnswerNothing",
     "MAIN.OBJ\r\nMAIN.EXE \r\n\r\nT.LIB\r\n\r\n\r\n",
     {"cc", "MAIN.OBJ", "T.LIB", "-o", "MAIN.EXE"}},
    {"ListEntryIsTheWholeLine",
     "FAST /X.OBJ\r\nMAIN.EXE \r\n;\r\n",
     {"cc", "FAST /X.OBJ", "-o", "MAIN.EXE"}},
    {"NamesAreNeverTakenForOptions",
     "-X.OBJ\r\n-RUN.EXE \r\nA,B.MAP\r\n-T.LIB\r\n",
     {"cc", "./-X.OBJ", "./-T.LIB", "-o", "./-RUN.EXE", "-Xlinker", "-Map=A,B.MAP"}},
    {"NamesAreNeverTakenForResponseFiles",
     "@X.OBJ\r\n@RUN.EXE \r\n@M.MAP\r\n@T.LIB\r\n",
     {"cc", "./@X.OBJ", "./@T.LIB", "-o", "./@RUN.EXE", "-Wl,-Map=@M.MAP"}},
};
// Without an instantiation the TEST_P body runs for no case.
INSTANTIATE_TEST_SUITE_P(Layouts, WellFormedResponseTest, testing::ValuesIn(kWellFormed),
                         test_support::CaseName());

const MalformedCase kMalformed[] = {
    {"SlashOption", "MAIN.OBJ\r\nMAIN.EXE -lm /NOE /MAP\r\n;\r\n",
     "option /NOE is not understood (options begin with \"-\")"},
    {"WordThatIsNoOption", "MAIN.OBJ\r\nMAIN.EXE extra.o\r\n;\r\n",
     "option extra.o is not understood (options begin with \"-\")"},
    {"EmptyFile", "", "the response file has no run-file line"},
    {"ObjectsOnly", "MAIN.OBJ+\r\nUTIL.OBJ\r\n", "the response file has no run-file line"},
    {"SemicolonBehindObjects", "MAIN.OBJ;\r\nMAIN.EXE \r\n",
     "the response file has no run-file line"},
    {"NulByte", "MAIN.OBJ\r\nMAIN\0.EXE \r\n;\r\n"s,
     "line 2 of the response file holds a NUL byte"},
    {"CarriageReturnAlone", "MAIN.OBJ\rMAIN.EXE \r\n;\r\n",
     "line 1 of the response file holds a carriage return without a line feed"},
    {"ContinuationRunsOffTheEnd", "MAIN.OBJ\r\nMAIN.EXE \r\n\r\nT.LIB+\r\n",
     "line 4 of the response file ends with \"+\", but no line follows"},
    {"LineAfterLibraries", "A.OBJ\r\nA.EXE \r\n\r\nT.LIB\r\nMORE.LIB\r\n",
     "line 5 of the response file follows the library list"},
    {"RunFileLineWithoutName", "A.OBJ\r\n   \r\n;\r\n",
     "line 2 of the response file is the run-file line but names no run file"},
    {"ContinuedRunFileLine", "A.OBJ\r\nA.EXE -lm+\r\n-s\r\n;\r\n",
     "line 2 of the response file is the run-file line but ends with \"+\""},
};
INSTANTIATE_TEST_SUITE_P(Faults, MalformedResponseTest, testing::ValuesIn(kMalformed),
                         test_support::CaseName());

// The first argument may be null, as getenv returns for an unset variable; the second is the
// fallback.
TEST(DriverCommandTest, IsCcUnlessCcNamesAWord) {
  EXPECT_EQ(DriverCommand(nullptr, "cc"), Argv{"cc"});
  EXPECT_EQ(DriverCommand("", "cc"), Argv{"cc"});
  // Blanks alone hold no word, so the fallback applies and the command is not left empty.
  EXPECT_EQ(DriverCommand(" \t ", "cc"), Argv{"cc"});
  EXPECT_EQ(DriverCommand(nullptr, "gcc"), Argv{"gcc"});
  EXPECT_EQ(DriverCommand("gcc-12", "cc"), Argv{"gcc-12"});
  // Spaces and tabs both separate, and runs or outer blanks give no empty words. The outer
  // parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(DriverCommand(" ccache  gcc\t-m64 ", "cc"), (Argv{"ccache", "gcc", "-m64"}));
}

}  // namespace
}  // namespace velm::link
