// The command log: its bytes, the round trip of names, texts and depfile
// records of any bytes, and files that velm did not write whole.

#include "depend/command_log.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  *out << testing::PrintToString(SerializeCommandLog(log));
}

namespace {

using namespace std::string_literals;

struct CompileEntry {
  std::string object_file;
  std::string command;
};

struct LinkEntry {
  std::string executable;
  std::string command;
  std::string response_text;
};

CommandLog LogOf(const std::vector<CompileEntry>& compiles, const std::vector<LinkEntry>& links) {
  CommandLog log;
  for (const auto& entry : compiles) log.RecordCompile(entry.object_file, entry.command);
  for (const auto& entry : links) {
    log.RecordLink(entry.executable, entry.command, entry.response_text);
  }
  return log;
}

const std::string kVersion = "# velm command log 1\n";

// A log of both kinds, with a CR LF response text, and its bytes.
CommandLog SmallLog() {
  return LogOf({{"util.o", "gcc -c util.c"}, {"main.o", "gcc -c -O2 main.c"}},
               {{"main", "gcc -o main @velm.rsp", "main.o\r\nutil.o\r\n"}});
}
const std::string kSmallLogBytes =
    kVersion +
    "compile 6 17\nmain.o\ngcc -c -O2 main.c\n"
    "compile 6 13\nutil.o\ngcc -c util.c\n"
    "link 4 21 16\nmain\ngcc -o main @velm.rsp\nmain.o\r\nutil.o\r\n\n"
    "end\n";

TEST(CommandLogTest, SerializesRecordsSortedByNameAfterTheVersionLine) {
  EXPECT_EQ(SerializeCommandLog(SmallLog()), kSmallLogBytes);
  EXPECT_EQ(SerializeCommandLog(CommandLog{}), kVersion + "end\n");
}

TEST(CommandLogTest, LooksUpRecordsByTheirExactName) {
  const CommandLog log = ParseCommandLog(kSmallLogBytes);
  EXPECT_EQ(log.CompileCommand("main.o"), "gcc -c -O2 main.c");
  EXPECT_EQ(log.Link("main"), (LinkRecord{"gcc -o main @velm.rsp", "main.o\r\nutil.o\r\n"}));
  // An object and an executable are kept apart, and names are bytes.
  EXPECT_EQ(log.CompileCommand("main"), std::nullopt);
  EXPECT_EQ(log.Link("main.o"), std::nullopt);
  EXPECT_EQ(log.CompileCommand("MAIN.O"), std::nullopt);
  EXPECT_EQ(log.CompileCommand("main.o "), std::nullopt);
}

struct RoundTripCase {
  const char* name;
  std::vector<CompileEntry> compiles;
  std::vector<LinkEntry> links;
  friend void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }
};

class CommandLogRoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(CommandLogRoundTripTest, ParsesBackWhatItSerialized) {
  const CommandLog log = LogOf(GetParam().compiles, GetParam().links);
  EXPECT_EQ(ParseCommandLog(SerializeCommandLog(log)), log);
}

std::string AllBytes() {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
  return bytes;
}

std::string LongResponseText() {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "module_" + std::to_string(i) + ".o\r\n";
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    AwkwardNamesAndTexts, CommandLogRoundTripTest,
    testing::Values(
        RoundTripCase{"Empty", {}, {}},
        RoundTripCase{"BlanksAndTabs", {{"my obj.o", "gcc\t-c  \"my src.c\" "}}, {}},
        RoundTripCase{"LineEnds",
                      {{"a\nb.o", "gcc -c\n"}, {"c\r\nd.o", "\r\ngcc\r\n"}},
                      {{"exe\n", "link\n\n", "\n"}}},
        RoundTripCase{"Nul", {{"a\0b.o"s, "gcc\0-c"s}, {"\0"s, "\0\0"s}}, {}},
        RoundTripCase{"HighBytes",
                      {{"caf\xC3\xA9.o", "cc -c caf\xE9.c \xFF\x80"}},
                      {{"\xFE\xFF", "\x81", "\x82\r\n"}}},
        RoundTripCase{
            "EveryByte", {{AllBytes(), AllBytes()}}, {{AllBytes(), AllBytes(), AllBytes()}}},
        // Text that looks like the log's own lines must stay text.
        RoundTripCase{"LogLinesAsText",
                      {{"end\n", "compile 1 1\nx\ny\n"}, {"# velm command log 1\n", "end\n"}},
                      {{"link 0 0 0\n", "end\n", "link 1 1 1\n"}}},
        RoundTripCase{"EmptyNamesAndTexts", {{"", ""}, {"x.o", ""}}, {{"", "", ""}, {"y", "", ""}}},
        RoundTripCase{
            "LongResponseText", {}, {{"big", "gcc -o big @velm.rsp", LongResponseText()}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLogTest, EveryCutOfAWholeFileGivesAnEmptyLog) {
  ASSERT_NE(ParseCommandLog(kSmallLogBytes), CommandLog{});
  for (std::size_t length = 0; length < kSmallLogBytes.size(); ++length) {
    EXPECT_EQ(ParseCommandLog(kSmallLogBytes.substr(0, length)), CommandLog{})
        << "cut after " << length << " bytes";
  }
}

struct DamagedCase {
  const char* name;
  std::string bytes;
  friend void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }
};

class CommandLogDamagedTest : public testing::TestWithParam<DamagedCase> {};

TEST_P(CommandLogDamagedTest, GivesAnEmptyLog) {
  EXPECT_EQ(ParseCommandLog(GetParam().bytes), CommandLog{});
}

// Each one a byte or a line away from a whole file of one record.
const std::string kOneRecord = "compile 3 6\na.o\ncc a.c\n";
const std::string kOneDepfile = "depfile 3 5 6 1 1\na.d\n3\na.h\n";

INSTANTIATE_TEST_SUITE_P(
    NotAsWritten, CommandLogDamagedTest,
    testing::Values(
        DamagedCase{"NoBytes", ""}, DamagedCase{"Garbage", "\177ELF\x02\x01\x01\0\0\0"s},
        DamagedCase{"AnotherVersion", "# velm command log 2\n" + kOneRecord + "end\n"},
        DamagedCase{"VersionLineEndedByCrLf", "# velm command log 1\r\n" + kOneRecord + "end\n"},
        DamagedCase{"NoEndLine", kVersion + kOneRecord},
        DamagedCase{"BytesAfterTheEndLine", kVersion + kOneRecord + "end\n\n"},
        DamagedCase{"EndLineEndedByCrLf", kVersion + kOneRecord + "end\r\n"},
        DamagedCase{"UnknownRecordKind", kVersion + "archive 3 6\na.o\ncc a.c\nend\n"},
        DamagedCase{"LengthRunsPastTheEnd", kVersion + "compile 3 99\na.o\ncc a.c\nend\n"},
        DamagedCase{"HugeLength",
                    kVersion + "compile 3 99999999999999999999999999\na.o\ncc a.c\nend\n"},
        DamagedCase{"TextEndsEarly", kVersion + "compile 3 5\na.o\ncc a.c\nend\n"},
        DamagedCase{"LengthWithLeadingZero", kVersion + "compile 03 6\na.o\ncc a.c\nend\n"},
        DamagedCase{"NegativeLength", kVersion + "compile -3 6\na.o\ncc a.c\nend\n"},
        DamagedCase{"MissingLength", kVersion + "compile 3\na.o\ncc a.c\nend\n"},
        DamagedCase{"ExtraLength", kVersion + "compile 3 6 0\na.o\ncc a.c\n\nend\n"},
        DamagedCase{"TwoBlanksBeforeALength", kVersion + "compile  3 6\na.o\ncc a.c\nend\n"},
        DamagedCase{"LinkWithoutResponseLength", kVersion + "link 1 2\na\ncc\nend\n"},
        DamagedCase{"CompilesOutOfOrder",
                    kVersion + "compile 3 6\nb.o\ncc b.c\n" + kOneRecord + "end\n"},
        DamagedCase{"SameObjectTwice", kVersion + kOneRecord + kOneRecord + "end\n"},
        DamagedCase{"LinksOutOfOrder",
                    kVersion + "link 1 2 0\nb\ncc\n\nlink 1 2 0\na\ncc\n\nend\n"},
        DamagedCase{"LinkBeforeCompile", kVersion + "link 1 2 0\na\ncc\n\n" + kOneRecord + "end\n"},
        DamagedCase{"DepfileBeforeCompile", kVersion + kOneDepfile + kOneRecord + "end\n"},
        DamagedCase{"DepfileAfterLink", kVersion + "link 1 2 0\na\ncc\n\n" + kOneDepfile + "end\n"},
        DamagedCase{"DepfilesOutOfOrder",
                    kVersion + "depfile 3 5 6 1 0\nb.d\n" + kOneDepfile + "end\n"},
        DamagedCase{"StampWithLeadingZero", kVersion + "depfile 3 05 6 1 0\na.d\nend\n"},
        DamagedCase{"MinusZero", kVersion + "depfile 3 5 -0 1 0\na.d\nend\n"},
        DamagedCase{"StampTooLarge", kVersion + "depfile 3 2147483648 6 1 0\na.d\nend\n"},
        DamagedCase{"UnknownOutcome", kVersion + "depfile 3 5 6 3 0\na.d\nend\n"},
        DamagedCase{"NegativeOutcome", kVersion + "depfile 3 5 6 -1 0\na.d\nend\n"},
        DamagedCase{"FewerPrerequisitesThanCounted",
                    kVersion + "depfile 3 5 6 1 2\na.d\n3\na.h\nend\n"},
        DamagedCase{"PrerequisiteWithoutItsLength",
                    kVersion + "depfile 3 5 6 1 1\na.d\na.h\nend\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// What depfiles said sits between the compiles and the links; times may be
// negative, names and prerequisites of any bytes.
TEST(CommandLogTest, SerializesDepfileRecordsBetweenCompilesAndLinks) {
  CommandLog log = SmallLog();
  log.RecordDepfile("util.d", 1234, -5, DepfileOutcome::kComplete, {"util.c", "a b.h"});
  log.RecordDepfile("main.d", 7, 0, DepfileOutcome::kUnparsable, {});
  const std::string bytes = SerializeCommandLog(log);
  EXPECT_EQ(bytes, kVersion +
                       "compile 6 17\nmain.o\ngcc -c -O2 main.c\n"
                       "compile 6 13\nutil.o\ngcc -c util.c\n"
                       "depfile 6 7 0 2 0\nmain.d\n"
                       "depfile 6 1234 -5 1 2\nutil.d\n6\nutil.c\n5\na b.h\n"
                       "link 4 21 16\nmain\ngcc -o main @velm.rsp\nmain.o\r\nutil.o\r\n\n"
                       "end\n");
  const CommandLog parsed = ParseCommandLog(bytes);
  EXPECT_EQ(parsed, log);
  // The record the damaged cases below spoil, whole.
  EXPECT_NE(ParseCommandLog(kVersion + kOneDepfile + "end\n"), CommandLog{});
  ASSERT_NE(parsed.Depfile("util.d"), nullptr);
  EXPECT_EQ(*parsed.Depfile("util.d"),
            (DepfileRecord{1234, -5, DepfileOutcome::kComplete, {"util.c", "a b.h"}}));
  EXPECT_EQ(parsed.Depfile("util.o"), nullptr);
}

TEST(CommandLogTest, DepfileRecordsOfExtremeTimesAndAwkwardNamesRoundTrip) {
  CommandLog log;
  log.RecordDepfile(AllBytes(), std::numeric_limits<FileStamp>::min(),
                    std::numeric_limits<ModificationTime>::min(), DepfileOutcome::kNotOurs,
                    {AllBytes(), "", "depfile 1 1 1 1 1\n", "end\n"});
  log.RecordDepfile("", std::numeric_limits<FileStamp>::max(), std::numeric_limits<ModificationTime>::max(),
                    DepfileOutcome::kComplete, {""});
  EXPECT_EQ(ParseCommandLog(SerializeCommandLog(log)), log);
}

TEST(CommandLogTest, ForgettingADepfileDropsOnlyItsRecord) {
  CommandLog log = SmallLog();
  log.RecordDepfile("main.d", 1, 2, DepfileOutcome::kComplete, {"main.h"});
  log.RecordDepfile("util.d", 3, 4, DepfileOutcome::kComplete, {"util.h"});
  CommandLog parsed = ParseCommandLog(SerializeCommandLog(log));

  parsed.ForgetDepfile("main.d");
  parsed.ForgetDepfile("never.d");

  CommandLog expected = SmallLog();
  expected.RecordDepfile("util.d", 3, 4, DepfileOutcome::kComplete, {"util.h"});
  EXPECT_EQ(parsed.Depfile("main.d"), nullptr);
  EXPECT_EQ(SerializeCommandLog(parsed), SerializeCommandLog(expected));

  // Forgetting what has no record changes no byte of the file.
  CommandLog untouched = ParseCommandLog(kSmallLogBytes);
  untouched.ForgetDepfile("main.d");
  EXPECT_EQ(SerializeCommandLog(untouched), kSmallLogBytes);
}

TEST(CommandLogTest, ParsesRecordsOfEmptyFieldsAndZeroLengths) {
  EXPECT_EQ(ParseCommandLog(kVersion + "compile 0 0\n\n\nlink 0 0 0\n\n\n\nend\n"),
            LogOf({{"", ""}}, {{"", "", ""}}));
}

TEST(CommandLogTest, SameRecordsGiveTheSameBytesInAnyOrderOfRecording) {
  const std::vector<CompileEntry> compiles = {
      {"b.o", "cc -c b.c"}, {"a.o", "cc -c a.c"}, {"B.o", "cc -c B.c"}, {"a", "cc -c a"}};
  const LinkEntry link = {"prog", "ld -o prog", "b.o\r\n"};
  const std::string expected = SerializeCommandLog(LogOf(compiles, {link}));
  std::vector<int> order = {0, 1, 2, 3};
  do {
    CommandLog log;
    // A first command replaced, and the link recorded in between.
    log.RecordCompile(compiles[order[0]].object_file, "stale");
    log.RecordLink(link.executable, "stale", "stale");
    for (const int index : order) {
      log.RecordCompile(compiles[index].object_file, compiles[index].command);
      if (index == order[1]) log.RecordLink(link.executable, link.command, link.response_text);
    }
    EXPECT_EQ(SerializeCommandLog(log), expected);
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(CommandLogTest, KeepsRecordsThroughAParseUpdateSerializeCycle) {
  CommandLog log = ParseCommandLog(kSmallLogBytes);
  log.RecordCompile("main.o", "gcc -c -O0 main.c");
  log.RecordCompile("new.o", "gcc -c new.c");
  log.RecordLink("tool", "gcc -o tool @velm.rsp", "tool.o\r\n");

  const CommandLog expected = LogOf(
      {{"main.o", "gcc -c -O0 main.c"}, {"new.o", "gcc -c new.c"}, {"util.o", "gcc -c util.c"}},
      {{"main", "gcc -o main @velm.rsp", "main.o\r\nutil.o\r\n"},
       {"tool", "gcc -o tool @velm.rsp", "tool.o\r\n"}});
  const std::string bytes = SerializeCommandLog(log);
  EXPECT_EQ(bytes, SerializeCommandLog(expected));
  EXPECT_EQ(ParseCommandLog(bytes), expected);
}

TEST(CommandLogTest, KeepsTheFileBytesWhenEveryRecordIsRecordedAgainUnchanged) {
  CommandLog log = ParseCommandLog(kSmallLogBytes);
  log.RecordCompile("util.o", "gcc -c util.c");
  log.RecordLink("main", "gcc -o main @velm.rsp", "main.o\r\nutil.o\r\n");
  EXPECT_EQ(SerializeCommandLog(log), kSmallLogBytes);
}

TEST(CommandLogTest, RecordsLookedUpStayValidAsLongAsTheLog) {
  CommandLog log = ParseCommandLog(kSmallLogBytes);
  const std::optional<std::string_view> parsed = log.CompileCommand("main.o");
  log.RecordCompile("main.o", "gcc -c -O0 main.c");
  const std::optional<std::string_view> recorded = log.CompileCommand("main.o");
  const std::optional<LinkRecord> link = log.Link("main");
  for (int i = 0; i < 1000; ++i) {
    log.RecordCompile("m" + std::to_string(i) + ".o", std::string(100, 'x'));
  }
  log.RecordLink("main", "ld", "");
  const CommandLog moved = std::move(log);

  EXPECT_EQ(parsed, "gcc -c -O2 main.c");
  EXPECT_EQ(recorded, "gcc -c -O0 main.c");
  EXPECT_EQ(link, (LinkRecord{"gcc -o main @velm.rsp", "main.o\r\nutil.o\r\n"}));
  EXPECT_EQ(moved.CompileCommand("main.o"), "gcc -c -O0 main.c");
}

}  // namespace
}  // namespace velm
