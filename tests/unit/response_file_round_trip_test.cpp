// Every response file of the shared table, written as velm writes it and
// read back as velm-link reads it: the reader finds what the writer put in.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/path_names.h"
#include "common/labelled_cases.h"
#include "common/response_file_cases.h"
#include "make/response_file.h"

namespace velm {
namespace {

using test_cases::ResponseFileCase;

std::string FirstWord(const std::string& entry) { return entry.substr(0, entry.find(' ')); }

std::string WithExtension(const std::string& name, const char* extension) {
  return LastComponentHasDot(name) ? name : name + extension;
}

// What the link stage hands the writer for the case's script: every name
// with its section's extension, the program named after the first source.
ResponseFile ResponseOf(const ResponseFileCase& c) {
  ResponseFile response;
  for (const std::string& source : c.sources) {
    response.objects.push_back(CutAtDot(FirstWord(source)) + ".OBJ");
  }
  for (const std::string& object : c.objects) {
    response.objects.push_back(WithExtension(object, ".OBJ"));
  }
  const std::string program = c.sources.empty() ? "" : CutAtDot(FirstWord(c.sources.front()));
  response.run_file = program + ".EXE";
  const std::size_t blank = c.linker_line.find(' ');
  response.link_options = blank == std::string::npos ? "" : c.linker_line.substr(blank + 1);
  if (c.map_file) response.map_file = program + ".MAP";
  for (const std::string& library : c.libraries) {
    response.libraries.push_back(WithExtension(library, ".LIB"));
  }
  return response;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class ResponseFileRoundTripTest : public testing::TestWithParam<ResponseFileCase> {};

TEST_P(ResponseFileRoundTripTest, ReaderFindsWhatTheWriterWrote) {
  const ResponseFile written = ResponseOf(GetParam());
  const std::string text = ResponseFileText(written);
  ASSERT_EQ(text, Joined(GetParam().lines));

  const ParsedResponse read = ParseResponseFile(text);

  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.request.objects, written.objects);
  EXPECT_EQ(read.request.run_file, written.run_file);
  EXPECT_EQ(read.request.link_options, Words(written.link_options));
  EXPECT_EQ(read.request.map_file, written.map_file);
  EXPECT_EQ(read.request.libraries, written.libraries);
}

INSTANTIATE_TEST_SUITE_P(Table, ResponseFileRoundTripTest,
                         testing::ValuesIn(test_cases::kResponseFileCases),
                         test_support::CaseName());

}  // namespace
}  // namespace velm
