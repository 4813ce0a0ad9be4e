#include "make/response_file.h"

#include <algorithm>
#include <cstddef>

#include "base/ascii.h"

namespace velm {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// A list the linker takes one line an entry, continued by "+".
void AppendList(std::string& text, const std::vector<std::string>& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    text += entries[i];
    if (i + 1 < entries.size()) text += '+';
    text += kLineEnd;
  }
}

}  // namespace

std::string ResponseFileText(const ResponseFile& response) {
  std::string text;
  AppendList(text, response.objects);
  text += response.run_file + " " + response.link_options;
  text += kLineEnd;
  text += response.map_file;
  // Without libraries the semicolon ends the linker's input.
  if (response.libraries.empty()) text += ';';
  text += kLineEnd;
  AppendList(text, response.libraries);
  return text;
}

namespace {

// The four answers a linker takes, one after the other.
constexpr int kObjectAnswer = 0;
constexpr int kAnswerCount = 4;

// One answer: a line, or a list of lines joined by "+" at their ends. Each
// entry is a line's text without the blanks around it and its "+" or ";".
struct Answer {
  int first_line = 0;
  std::vector<std::string> entries;
};

struct Answers {
  std::vector<Answer> list;
  bool ended_by_semicolon = false;
};

bool EndsWith(std::string_view text, char last) { return !text.empty() && text.back() == last; }

std::string_view WithoutLast(std::string_view text) {
  return Trimmed(text.substr(0, text.size() - 1), " ");
}

std::string LineFault(int number, const char* what) {
  return "line " + std::to_string(number) + " of the response file " + what;
}

// Takes line `number` from pos on, without its line end. False at the end of
// the bytes, or on a byte no line may hold (then `error` says which).
bool NextLine(std::string_view bytes, std::size_t& pos, int number, std::string_view& line,
              std::string& error) {
  if (pos >= bytes.size()) return false;
  const std::size_t start = pos;
  for (; pos < bytes.size(); ++pos) {
    const char byte = bytes[pos];
    if (byte == '\n' || byte == '\r') {
      if (byte == '\r' && (pos + 1 >= bytes.size() || bytes[pos + 1] != '\n')) {
        error = LineFault(number, "holds a carriage return without a line feed");
        return false;
      }
      line = bytes.substr(start, pos - start);
      pos += byte == '\r' ? 2 : 1;
      return true;
    }
    // A name handed to the driver cannot hold a NUL byte.
    if (byte == '\0') {
      error = LineFault(number, "holds a NUL byte");
      return false;
    }
  }
  line = bytes.substr(start);  // a last line without a line end
  return true;
}

// Groups the lines into answers, up to the end or the first ";".
std::string ReadAnswers(std::string_view bytes, Answers& answers) {
  std::size_t pos = 0;
  int number = 0;
  bool continued = false;
  std::string error;
  std::string_view line;
  while (NextLine(bytes, pos, number + 1, line, error)) {
    ++number;
    if (!continued) answers.list.push_back(Answer{number, {}});
    std::string_view text = Trimmed(line, " ");
    const bool semicolon = EndsWith(text, ';');
    if (semicolon) text = WithoutLast(text);
    continued = !semicolon && EndsWith(text, '+');
    if (continued) text = WithoutLast(text);
    answers.list.back().entries.emplace_back(text);
    if (semicolon) {
      answers.ended_by_semicolon = true;
      return {};
    }
  }
  if (!error.empty()) return error;
  if (continued) {
    return LineFault(number, "ends with \"+\", but no line follows");
  }
  // Empty lines at the end of the file answer nothing.
  while (!answers.list.empty() && answers.list.back().entries.size() == 1 &&
         answers.list.back().entries.front().empty()) {
    answers.list.pop_back();
  }
  return {};
}

void AppendEntries(const Answer& answer, std::vector<std::string>& names) {
  for (const std::string& entry : answer.entries) {
    if (!entry.empty()) names.push_back(entry);  // a blank entry names nothing
  }
}

std::vector<std::string> SplitAtBlanks(std::string_view text) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find(' ', pos), text.size());
    if (end > pos) words.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return words;
}

// The run-file line: the run file, then the link options.
std::string ReadRunFileLine(const std::string& text, int number, LinkRequest& request) {
  std::vector<std::string> words = SplitAtBlanks(text);
  if (words.empty()) {
    return LineFault(number, "is the run-file line but names no run file");
  }
  request.run_file = words.front();
  request.link_options.assign(words.begin() + 1, words.end());
  return {};
}

// The run-file and the map-file answer are one line each.
std::string SingleLine(const Answer& answer, const char* role, std::string& text) {
  if (answer.entries.size() > 1) {
    return LineFault(answer.first_line, "is the ") + role + " line but ends with \"+\"";
  }
  text = answer.entries.front();
  return {};
}

}  // namespace

ParsedResponse ParseResponseFile(std::string_view bytes) {
  ParsedResponse parsed;
  Answers answers;
  parsed.error = ReadAnswers(bytes, answers);
  if (!parsed.error.empty()) return parsed;

  const int count = static_cast<int>(answers.list.size());
  if (count > kAnswerCount) {
    parsed.error = LineFault(answers.list[kAnswerCount].first_line, "follows the library list");
    return parsed;
  }
  // velm ends the file with the map-file line and ";" when there are no
  // libraries, and leaves the object list out when there are no objects.
  const bool libraries = !answers.ended_by_semicolon || count == kAnswerCount;
  const int map = count - (libraries ? 2 : 1);
  const int run = map - 1;
  if (run < 0) {
    parsed.error = "the response file has no run-file line";
    return parsed;
  }

  LinkRequest& request = parsed.request;
  if (run > kObjectAnswer) AppendEntries(answers.list[kObjectAnswer], request.objects);
  std::string run_line;
  parsed.error = SingleLine(answers.list[run], "run-file", run_line);
  if (parsed.error.empty()) {
    parsed.error = ReadRunFileLine(run_line, answers.list[run].first_line, request);
  }
  if (parsed.error.empty()) {
    parsed.error = SingleLine(answers.list[map], "map-file", request.map_file);
  }
  if (parsed.error.empty() && libraries) {
    AppendEntries(answers.list[map + 1], request.libraries);
  }
  return parsed;
}

}  // namespace velm
