// The command log: the round trip of records of any names, texts and
// times; names kept once and records in the script's order; files that
// velm did not write whole, or that were damaged since.

#include "depend/command_log.h"
#include "common/labelled_cases.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velm {

// A failure shows a log as the bytes it serializes to.
void PrintTo(const CommandLog& log, std::ostream* out) {
  *out << testing::PrintToString(SerializeCommandLog(log, {}));
}

namespace {

using namespace std::string_literals;

// The default object state of the records below. Its stamp and fine time differ from the 1001 and
// 5000000100 that Compiled gives the depfile, so a log that mixed up the two would not compare
// equal.
const EntryState kObject{1000, 5000000000, 1234};

// Without prerequisites the record keeps a default DepfileReading; a kComplete depfile with an
// empty list has to be written out as a NewCompileRecord, as the round-trip cases do. A list
// holding one empty name still counts as prerequisites.
NewCompileRecord Compiled(std::string object, std::string command,
                          std::vector<std::string> prerequisites = {},
                          EntryState object_state = kObject) {
  DepfileReading depfile;
  if (!prerequisites.empty()) {
    depfile = DepfileReading{DepfileKind::kComplete, 1001, 5000000100, std::move(prerequisites)};
  }
  return NewCompileRecord{std::move(object), std::move(command), object_state, std::move(depfile)};
}

// Fills a log through Apply, so its records never went through the parser. A second record for the
// same object would replace the first rather than stand beside it.
CommandLog LogOf(const std::vector<NewCompileRecord>& compiles,
                 const std::vector<NewLinkRecord>& links = {}) {
  CommandLog log;
  for (const NewCompileRecord& record : compiles) log.Apply(record);
  for (const NewLinkRecord& record : links) log.Apply(record);
  return log;
}

// The views point into the given records, so these must outlive the result; a temporary vector may
// serve just within the same full expression.
std::vector<std::string_view> ObjectsOf(const std::vector<NewCompileRecord>& compiles) {
  std::vector<std::string_view> objects;
  for (const NewCompileRecord& record : compiles) objects.push_back(record.object_file);
  return objects;
}

std::string BytesOf(const std::vector<NewCompileRecord>& compiles,
                    const std::vector<NewLinkRecord>& links = {}) {
  return SerializeCommandLog(LogOf(compiles, links), ObjectsOf(compiles));
}

// Cases print as their label when a test fails.
using test_support::PrintTo;

// The names, in order, of what a parsed log's depfile record lists.
std::vector<std::string> PrerequisitesOf(const CommandLog& log, const CompileRecord& record) {
  std::vector<std::string> names;
  record.depfile.prerequisites.ForEach([&](NameNumber number) {
    names.emplace_back(log.Name(number));
    return true;
  });
  return names;
}

std::string AllBytes() {
  std::string bytes;
  // The counter is an int because no 8-bit type reaches 256, which would leave the loop without an
  // end.
  for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
  return bytes;
}

// Later tests lean on this order and on the names: util.o comes first and so has name number 0,
// main.o is kSmallCompiles[1], and common.h is shared by both records. Compiled reads kObject as
// its default, so kObject has to stay defined above.
const std::vector<NewCompileRecord> kSmallCompiles = {
    Compiled("util.o", "gcc -c util.c", {"util.c", "util.h", "common.h"}),
    Compiled("main.o", "gcc -c -O2 main.c", {"main.c", "common.h"}),
};
const std::vector<NewLinkRecord> kSmallLinks = {
    {"main", "gcc -o main @velm.rsp", "util.o\r\nmain.o\r\n"}};

struct RoundTripCase {
  const char* name;
  std::vector<NewCompileRecord> compiles;
  std::vector<NewLinkRecord> links;
  friend void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }
};

class CommandLogRoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(CommandLogRoundTripTest, ParsesBackWhatItSerialized) {
  const CommandLog log = LogOf(GetParam().compiles, GetParam().links);
  const std::string bytes = SerializeCommandLog(log, ObjectsOf(GetParam().compiles));
  const CommandLog parsed = ParseCommandLog(bytes);
  EXPECT_EQ(parsed, log);
  // The Empty case would compare equal even if its bytes were rejected, since that also gives an
  // empty log; WasParsed tells the two apart.
  EXPECT_TRUE(parsed.WasParsed());
  EXPECT_FALSE(parsed.Changed());
  // One log, one form.
  EXPECT_EQ(SerializeCommandLog(parsed, ObjectsOf(GetParam().compiles)), bytes);
}

// About 1.6 million bytes: 100000 lines of 11 fixed characters each, and 488890 digits between
// them. One or two 7-bit groups could hold a length of 16383 at most.
std::string LongResponseText() {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "module_" + std::to_string(i) + ".o\r\n";
  return text;
}

// Both types are signed, so the span from first to last does not fit in the type itself. A writer
// that stores differences between neighbouring records has to wrap, and the reader has to wrap
// back, for ExtremeTimes to come back unchanged.
constexpr FileStamp kFirstStamp = std::numeric_limits<FileStamp>::min();
constexpr FileStamp kLastStamp = std::numeric_limits<FileStamp>::max();
constexpr ModificationTime kFirstTime = std::numeric_limits<ModificationTime>::min();
constexpr ModificationTime kLastTime = std::numeric_limits<ModificationTime>::max();

// The s suffix keeps literals with a NUL whole: "a\0b.o" without it would end after the a. In
// EveryByte one prerequisite is the start of the other, so names have to be told apart by length
// too.
INSTANTIATE_TEST_SUITE_P(
    AwkwardRecords, CommandLogRoundTripTest,
    testing::Values(
        RoundTripCase{"Empty", {}, {}}, RoundTripCase{"Small", kSmallCompiles, kSmallLinks},
        RoundTripCase{"BlanksAndLineEnds",
                      {Compiled("my obj.o", "gcc\t-c  \"my src.c\" \n", {"a\nb.h", "c\r\n.h"})},
                      {{"exe\n", "link\n\n", "\n"}}},
        RoundTripCase{"NulAndHighBytes",
                      {Compiled("a\0b.o"s, "gcc\0-c"s, {"\0"s, "caf\xC3\xA9.h"}),
                       Compiled("\xFE\xFF", "\x81", {"\xFF\x80"})},
                      {{"\xFE\xFF", "\x82\r\n", "\0"s}}},
        RoundTripCase{"EveryByte",
                      {Compiled(AllBytes(), AllBytes(), {AllBytes(), AllBytes() + "x"})},
                      {{AllBytes(), AllBytes(), AllBytes()}}},
        RoundTripCase{"EmptyNamesAndTexts", {Compiled("", "", {""})}, {{"", "", ""}}},
        RoundTripCase{
            "LongResponseText", {}, {{"big", "gcc -o big @velm.rsp", LongResponseText()}}},
        // Times of any value, each far from the one before it.
        RoundTripCase{
            "ExtremeTimes",
            {Compiled("a.o", "cc", {"a.h"}, {kFirstStamp, kFirstTime, 0}),
             Compiled("b.o", "cc", {}, {kLastStamp, kLastTime, std::uint64_t{1} << 62}),
             Compiled("c.o", "cc", {"a.h"}, {-1, -1, 1}),
             NewCompileRecord{"d.o",
                              "cc",
                              {kLastStamp, kFirstTime, 7},
                              {DepfileKind::kUnparsable, kFirstStamp, kLastTime, {"x.h"}}}},
            {}},
        // An object the compile did not leave, and every kind of depfile.
        RoundTripCase{
            "MissingObjectAndEveryDepfileKind",
            {NewCompileRecord{"gone.o", "cc", EntryState{}, {}},
             NewCompileRecord{"big.o", "cc", kObject, {DepfileKind::kUnkept, 0, 0, {}}},
             NewCompileRecord{"d.o", "cc", kObject, {DepfileKind::kNotOurs, 5, 6, {}}},
             NewCompileRecord{"e.o", "cc", kObject, {DepfileKind::kComplete, 5, 6, {}}},
             NewCompileRecord{"f.o", "cc", kObject, {DepfileKind::kUnparsable, 5, 6, {"f.c"}}}},
            {}}),
    test_support::CaseName());

TEST(CommandLogTest, ParsedRecordsSayWhatWasRecorded) {
  const CommandLog log = ParseCommandLog(BytesOf(kSmallCompiles, kSmallLinks));
  std::size_t cursor = 0;
  const CompileRecord* main = log.FindCompile("main.o", cursor);
  ASSERT_NE(main, nullptr);
  // A compile record keeps the hash of its command, while the link record below keeps the command
  // itself. The hash takes the command byte for byte: one trailing blank gives another.
  EXPECT_EQ(main->command_hash, CommandHash("gcc -c -O2 main.c"));
  EXPECT_NE(main->command_hash, CommandHash("gcc -c -O2 main.c "));
  EXPECT_EQ(main->object_state, kObject);
  EXPECT_EQ(main->depfile.kind, DepfileKind::kComplete);
  EXPECT_EQ(main->depfile.stamp, 1001);
  EXPECT_EQ(main->depfile.fine_time, 5000000100);
  EXPECT_EQ(PrerequisitesOf(log, *main), (std::vector<std::string>{"main.c", "common.h"}));
  const LinkRecord* link = log.FindLink("main");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->command, "gcc -o main @velm.rsp");
  EXPECT_EQ(link->response_text, "util.o\r\nmain.o\r\n");
  // An object and an executable are kept apart, and names are bytes.
  cursor = 0;
  EXPECT_EQ(log.FindCompile("main", cursor), nullptr);
  EXPECT_EQ(log.FindLink("main.o"), nullptr);
  EXPECT_EQ(log.FindCompile("MAIN.O", cursor), nullptr);
  EXPECT_EQ(log.FindCompile("main.o ", cursor), nullptr);
}

// A name that many records name is kept once, however many name it: the
// file grows by a byte or two for each further mention.
TEST(CommandLogTest, KeepsEachNameOnce) {
  const std::string header = "include/a_rather_long_header_name_that_many_modules_include.h";
  std::vector<NewCompileRecord> compiles;
  for (int i = 0; i < 200; ++i) {
    const std::string module = "m" + std::to_string(i);
    compiles.push_back(Compiled(module + ".o", "cc -c " + module + ".c", {module + ".c", header}));
  }
  const std::string bytes = BytesOf(compiles);
  // Equal first and last positions mean a single copy or none; the next line rules out none.
  EXPECT_EQ(bytes.find(header), bytes.rfind(header));
  ASSERT_NE(bytes.find(header), std::string::npos);

  std::vector<NewCompileRecord> more = compiles;
  // The first record names the new header twice, here and in the loop, which makes 201 mentions
  // for 200 records.
  more[0].depfile.prerequisites.push_back(header + "2");
  for (NewCompileRecord& record : more) record.depfile.prerequisites.push_back(header + "2");
  // One name more, and 201 mentions of it.
  EXPECT_LE(BytesOf(more).size(), bytes.size() + header.size() + 2 + 201 * 2);
}

// The script's records first, in its order; the others behind them, as
// the log kept them. Names are numbered as the records first name them.
TEST(CommandLogTest, KeepsTheRecordsInTheScriptsOrder) {
  const CommandLog log = LogOf({Compiled("a.o", "cc a"), Compiled("b.o", "cc b"),
                                Compiled("c.o", "cc c"), Compiled("d.o", "cc d")});
  // new.o has no record and c.o comes twice; the writer skips the one and places the other where
  // it is first named. b.o and d.o, absent from the script, follow in log order.
  const std::vector<std::string_view> script = {"c.o", "new.o", "a.o", "c.o"};
  const CommandLog parsed = ParseCommandLog(SerializeCommandLog(log, script));
  std::vector<std::string_view> order;
  for (const CompileRecord& record : parsed.Compiles()) order.push_back(parsed.Name(record.object));
  EXPECT_EQ(order, (std::vector<std::string_view>{"c.o", "a.o", "b.o", "d.o"}));
  EXPECT_EQ(parsed.Name(0), "c.o");
  // The script's recorded objects must be the first records, in this order. With records c, a, b,
  // d, an unknown or repeated object does no harm, a before c is reversed, and c followed by b
  // leaves out a, which stands between them.
  EXPECT_TRUE(parsed.KeepsOrderOf(std::vector<std::string_view>{"c.o", "a.o"}));
  EXPECT_TRUE(parsed.KeepsOrderOf(std::vector<std::string_view>{"c.o", "new.o", "a.o", "c.o"}));
  EXPECT_FALSE(parsed.KeepsOrderOf(std::vector<std::string_view>{"a.o", "c.o"}));
  EXPECT_FALSE(parsed.KeepsOrderOf(std::vector<std::string_view>{"c.o", "b.o"}));
}

// Records are found where the cursor expects them, and anywhere else all
// the same; the cursor then stands behind the one found.
TEST(CommandLogTest, FindsRecordsAtTheCursorAndElsewhere) {
  const CommandLog log = ParseCommandLog(
      BytesOf({Compiled("a.o", "cc a"), Compiled("b.o", "cc b"), Compiled("c.o", "cc c")}));
  // Positions are 0 to 2, so the cursor goes to 1 after a.o and to 3 after c.o, stays at 3 for the
  // unknown new.o, and falls back to 2 for b.o, which lies behind it. A miss that moved it would
  // spoil the start of the next lookup.
  std::size_t cursor = 0;
  ASSERT_NE(log.FindCompile("a.o", cursor), nullptr);
  EXPECT_EQ(cursor, 1u);
  // A module taken out of the script: the next is found further on.
  const CompileRecord* c = log.FindCompile("c.o", cursor);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->command_hash, CommandHash("cc c"));
  EXPECT_EQ(cursor, 3u);
  EXPECT_EQ(log.FindCompile("new.o", cursor), nullptr);
  EXPECT_EQ(cursor, 3u);
  ASSERT_NE(log.FindCompile("b.o", cursor), nullptr);
  EXPECT_EQ(cursor, 2u);
}

// What the run applies is found by the next decision at once, and only a
// record that differs changes the log.
TEST(CommandLogTest, AppliedRecordsAreFoundAndChangeTheLogOnlyWhenTheyDiffer) {
  CommandLog log = ParseCommandLog(BytesOf(kSmallCompiles, kSmallLinks));
  // Applying again what was parsed must leave Changed false, for the compiles as for the link; a
  // different prerequisite in one record is then enough to set it.
  for (const NewCompileRecord& record : kSmallCompiles) log.Apply(record);
  log.Apply(kSmallLinks[0]);
  EXPECT_FALSE(log.Changed());

  NewCompileRecord other_depfile = kSmallCompiles[1];
  other_depfile.depfile.prerequisites = {"main.c", "other.h"};
  log.Apply(other_depfile);
  EXPECT_TRUE(log.Changed());
  log.Apply(Compiled("new.o", "cc new.c", {"other.h"}));
  std::size_t cursor = 0;
  const CompileRecord* main = log.FindCompile("main.o", cursor);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(PrerequisitesOf(log, *main), (std::vector<std::string>{"main.c", "other.h"}));
  const CompileRecord* added = log.FindCompile("new.o", cursor);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->command_hash, CommandHash("cc new.c"));
  EXPECT_NE(log.NumberOf("other.h"), std::nullopt);
  EXPECT_EQ(log.NumberOf("never.h"), std::nullopt);

  const std::vector<NewCompileRecord> expected = {kSmallCompiles[0], other_depfile,
                                                  Compiled("new.o", "cc new.c", {"other.h"})};
  EXPECT_EQ(log, LogOf(expected, kSmallLinks));
  // A name no record names any more is left out of the file.
  const std::string bytes = SerializeCommandLog(log, ObjectsOf(expected));
  EXPECT_EQ(bytes.find("common.h"), bytes.rfind("common.h"));
  EXPECT_EQ(ParseCommandLog(bytes), log);

  NewLinkRecord relinked = kSmallLinks[0];
  relinked.response_text = "main.o\r\n";
  log.Apply(relinked);
  EXPECT_EQ(log.FindLink("main")->response_text, "main.o\r\n");
}

TEST(CommandLogTest, ViewsStayValidAsLongAsTheLog) {
  CommandLog log = ParseCommandLog(BytesOf(kSmallCompiles, kSmallLinks));
  // Short names are the hard case: a std::string of six characters usually keeps them inside the
  // object, so a view of it would dangle once its container moved it.
  const std::string_view parsed_name = log.Name(0);
  const std::string_view response = log.FindLink("main")->response_text;
  for (int i = 0; i < 1000; ++i) {
    log.Apply(Compiled("m" + std::to_string(i) + ".o", std::string(100, 'x'), {"h.h"}));
  }
  const std::string_view added_name = log.Name(*log.NumberOf("m999.o"));
  // Replaces the link whose response text is still viewed above, so the log has to keep the old
  // text for as long as it lives.
  log.Apply(NewLinkRecord{"main", "ld", ""});
  // The views are read after the move, so their storage has to pass to the new log without
  // changing address.
  const CommandLog moved = std::move(log);

  EXPECT_EQ(parsed_name, "util.o");
  EXPECT_EQ(response, "util.o\r\nmain.o\r\n");
  EXPECT_EQ(added_name, "m999.o");
  EXPECT_EQ(moved.FindLink("main")->command, "ld");
}

// Whatever happens to a file velm wrote, it is never taken for a record of
// what it does not hold.
TEST(CommandLogDamageTest, EveryCutOfAWholeFileGivesAnEmptyLog) {
  const std::string bytes = BytesOf(kSmallCompiles, kSmallLinks);
  // Without this the loop would prove nothing, as a whole file that gave an empty log would
  // satisfy each cut as well.
  ASSERT_NE(ParseCommandLog(bytes), CommandLog{});
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_EQ(ParseCommandLog(bytes.substr(0, length)), CommandLog{})
        << "cut after " << length << " bytes";
  }
}

TEST(CommandLogDamageTest, EveryChangedByteGivesAnEmptyLog) {
  const std::string bytes = BytesOf(kSmallCompiles, kSmallLinks);
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    // The masks flip the lowest bit, the highest bit, which marks in a number that another group
    // follows, and all eight. None is zero, so the byte does change. The loop covers the version
    // line and the checksum too.
    for (const int flip : {0x01, 0x80, 0xFF}) {
      std::string damaged = bytes;
      damaged[at] = static_cast<char>(damaged[at] ^ flip);
      EXPECT_EQ(ParseCommandLog(damaged), CommandLog{}) << "byte " << at << " ^ " << flip;
    }
  }
}

struct DamagedCase {
  const char* name;
  std::string bytes;
};

class CommandLogDamagedTest : public testing::TestWithParam<DamagedCase> {};

TEST_P(CommandLogDamagedTest, GivesAnEmptyLog) {
  EXPECT_EQ(ParseCommandLog(GetParam().bytes), CommandLog{});
}

// A body with a checksum that matches it, as a file only velm's writer
// would give, but for what is wrong in it.
std::string Sealed(const std::string& body) {
  // The checksum covers the version line and the body. LogHash runs before AppendFixed64 starts to
  // write, so the checksum's own eight bytes are not part of it.
  std::string bytes = std::string(kCommandLogVersionLine) + body;
  AppendFixed64(bytes, LogHash(bytes));
  return bytes;
}

std::string Unsigned(std::uint64_t number) {
  std::string out;
  AppendUnsigned(out, number);
  return out;
}

const std::string kEightBytes(8, '\0');

// Three zero bytes are the counts of an empty log: names, compiles and links. NoLinks lacks the
// last, and BytesLeftOver has a byte too many. NameRunsPastTheEnd promises nine bytes and holds
// three. Literals are split behind a hex escape because the escape takes every hex digit that
// follows: "\x01a" would be the single byte 1A. The 21 passed to substr is the length of the
// version line, which another then replaces.
INSTANTIATE_TEST_SUITE_P(
    NotAsWritten, CommandLogDamagedTest,
    testing::Values(
        DamagedCase{"NoBytes", ""}, DamagedCase{"Garbage", "\177ELF\x02\x01\x01\0\0\0"s},
        // What an older velm wrote.
        DamagedCase{"TheTextualLog", "# velm command log 1\ncompile 3 6\na.o\ncc a.c\nend\n"},
        DamagedCase{"AnotherVersion", "# velm command log 3\n" + Sealed("\0\0\0"s).substr(21)},
        DamagedCase{"VersionLineEndedByCrLf",
                    "# velm command log 2\r\n" + Sealed("\0\0\0"s).substr(21)},
        DamagedCase{"NoChecksum", std::string(kCommandLogVersionLine) + "\0\0\0"s},
        DamagedCase{"BytesAfterTheChecksum", Sealed("\0\0\0"s) + "\n"},
        DamagedCase{"BytesLeftOver", Sealed("\0\0\0\0"s)}, DamagedCase{"NoLinks", Sealed("\0\0"s)},
        DamagedCase{"NameRunsPastTheEnd", Sealed("\x01\x09"
                                                 "abc"s)},
        DamagedCase{"CountBeyondTheBytes", Sealed("\x7F"
                                                  "abc"s)},
        DamagedCase{"NumberInALongerFormThanItNeeds", Sealed("\x80\x00\0\0"s)},
        DamagedCase{"NumberOfElevenGroups", Sealed(std::string(10, '\xFF') + "\x01\0\0"s)},
        DamagedCase{"ObjectBeyondTheNames", Sealed("\x01\x01"
                                                   "a"
                                                   "\x01\x01"s +
                                                   kEightBytes + "\x01\x00\x00\x00\x00"s)},
        DamagedCase{"UnknownDepfileKind", Sealed("\x01\x01"
                                                 "a"
                                                 "\x01\x00"s +
                                                 kEightBytes + "\x01\x00\x00\x05\x00"s)},
        DamagedCase{"PrerequisiteBeyondTheNames",
                    Sealed("\x01\x01"
                           "a"
                           "\x01\x00"s +
                           kEightBytes + "\x01\x00\x00\x03\x00\x00\x01\x01\x00"s)},
        DamagedCase{"FewerPrerequisitesThanCounted",
                    Sealed("\x01\x01"
                           "a"
                           "\x01\x00"s +
                           kEightBytes + "\x01\x00\x00\x03\x00\x00\x02\x00\x00"s)},
        DamagedCase{"StampBeyondItsRange",
                    Sealed("\x01\x01"
                           "a"
                           "\x01\x00"s +
                           kEightBytes + "\x00"s + Unsigned(std::uint64_t{1} << 33) + "\x00\x00"s)},
        DamagedCase{"LinkOfNoName", Sealed("\x00\x00\x01\x00\x00\x00"s)}),
    test_support::CaseName());

// The records the damaged cases above spoil, whole.
TEST(CommandLogDamageTest, TheRecordsTheDamagedCasesSpoilParseWhole) {
  EXPECT_EQ(ParseCommandLog(Sealed("\0\0\0"s)), CommandLog{});
  EXPECT_TRUE(ParseCommandLog(Sealed("\0\0\0"s)).WasParsed());
  // One name, one compile and no link. PrerequisiteBeyondTheNames differs from it by prerequisite
  // number 1 in place of 0, and FewerPrerequisitesThanCounted by a count of two in place of one,
  // so this whole record shows that the rest of their bytes is well formed.
  const CommandLog one =
      ParseCommandLog(Sealed("\x01\x01"
                             "a"
                             "\x01\x00"s +
                             kEightBytes + "\x01\x00\x00\x03\x00\x00\x01\x00\x00"s));
  ASSERT_EQ(one.Compiles().size(), 1u);
  EXPECT_EQ(PrerequisitesOf(one, one.Compiles()[0]), std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace velm
