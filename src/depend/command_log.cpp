#include "depend/command_log.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

namespace velm {

namespace {

constexpr std::string_view kVersionLine = "# velm command log 1\n";
constexpr std::string_view kCompileWord = "compile";
constexpr std::string_view kDepfileWord = "depfile";
constexpr std::string_view kLinkWord = "link";
constexpr std::string_view kEndLine = "end\n";

// Takes a log's bytes from the front. Every step says whether it found what
// the writer puts there; the first that does not condemns the whole file.
class LogReader {
 public:
  explicit LogReader(std::string_view bytes) : rest_(bytes) {}

  bool AtEnd() const { return rest_.empty(); }

  bool Take(std::string_view expected) {
    if (!rest_.starts_with(expected)) return false;
    rest_.remove_prefix(expected.size());
    return true;
  }

  // A blank and a length. A length beyond the bytes left cannot be a field
  // of this file, so reading stops there, long before the count overflows.
  bool TakeLength(std::size_t& length) { return Take(" ") && TakeDigits(length); }

  // A length alone, as a line of its own begins.
  bool TakeDigits(std::size_t& length) {
    if (rest_.empty() || !IsDigit(rest_.front())) return false;
    if (rest_.front() == '0' && rest_.size() > 1 && IsDigit(rest_[1])) return false;
    length = 0;
    while (!rest_.empty() && IsDigit(rest_.front())) {
      length = length * 10 + static_cast<std::size_t>(rest_.front() - '0');
      if (length > rest_.size()) return false;
      rest_.remove_prefix(1);
    }
    return true;
  }

  // A blank and a decimal number, a minus sign first when negative.
  template <typename Number>
  bool TakeNumber(Number& number) {
    if (!Take(" ")) return false;
    const char* const end = rest_.data() + rest_.size();
    const auto [past, error] = std::from_chars(rest_.data(), end, number);
    if (error != std::errc() || past == rest_.data()) return false;
    // One form only: no leading zeros, no "-0".
    const std::string_view digits(rest_.data(), static_cast<std::size_t>(past - rest_.data()));
    const std::string_view magnitude = digits.starts_with('-') ? digits.substr(1) : digits;
    if ((magnitude.size() > 1 && magnitude.front() == '0') || digits == "-0") return false;
    rest_.remove_prefix(digits.size());
    return true;
  }

  // The field's bytes and the line feed behind them.
  bool TakeField(std::size_t length, std::string_view& field) {
    if (length >= rest_.size() || rest_[length] != '\n') return false;
    field = rest_.substr(0, length);
    rest_.remove_prefix(length + 1);
    return true;
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  std::string_view rest_;
};

// Names of one kind must come in strictly increasing order: the writer's
// order, and no name twice.
class NameOrder {
 public:
  bool Accept(std::string_view name) {
    if (any_ && name <= last_) return false;
    any_ = true;
    last_ = name;
    return true;
  }

 private:
  bool any_ = false;
  std::string_view last_;
};

// The records parsed from the file come first and in order, so a run that
// recorded a few new names sorts only those, then merges.
template <typename Record>
std::vector<typename NameTable<Record>::Entry> SortedByName(const NameTable<Record>& table) {
  std::vector<typename NameTable<Record>::Entry> sorted = table.entries();
  const auto by_name = [](const auto& a, const auto& b) { return a.name < b.name; };
  const auto unsorted = std::is_sorted_until(sorted.begin(), sorted.end(), by_name);
  std::sort(unsorted, sorted.end(), by_name);
  std::inplace_merge(sorted.begin(), unsorted, sorted.end(), by_name);
  return sorted;
}

// A blank and the number in decimal.
template <typename Number>
void AppendNumber(std::string& out, Number number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out += ' ';
  out.append(digits, end);
}

void AppendField(std::string& out, std::string_view field) {
  out += field;
  out += '\n';
}

// The most a record holds beside its fields (its word, up to five blanks
// and numbers of up to 20 digits and a sign, line feeds), so the text is
// allocated once.
constexpr std::size_t kRecordOverhead = 128;

}  // namespace

std::optional<std::string_view> CommandLog::CompileCommand(std::string_view object_file) const {
  const std::string_view* command = compiles_.Find(object_file);
  if (command == nullptr) return std::nullopt;
  return *command;
}

void CommandLog::RecordCompile(std::string_view object_file, std::string command) {
  if (std::string_view* recorded = compiles_.Find(object_file); recorded != nullptr) {
    if (*recorded == command) return;
    *recorded = Keep(std::move(command));
  } else {
    compiles_.Add(Keep(std::string(object_file)), Keep(std::move(command)));
  }
  changed_since_parse_ = true;
}

std::optional<LinkRecord> CommandLog::Link(std::string_view executable) const {
  const LinkRecord* link = links_.Find(executable);
  if (link == nullptr) return std::nullopt;
  return *link;
}

void CommandLog::RecordLink(std::string_view executable, std::string command,
                            std::string response_text) {
  LinkRecord* recorded = links_.Find(executable);
  if (recorded != nullptr && *recorded == LinkRecord{command, response_text}) return;
  const LinkRecord record{Keep(std::move(command)), Keep(std::move(response_text))};
  if (recorded != nullptr) {
    *recorded = record;
  } else {
    links_.Add(Keep(std::string(executable)), record);
  }
  changed_since_parse_ = true;
}

const DepfileRecord* CommandLog::Depfile(std::string_view depfile) const {
  return depfiles_.Find(depfile);
}

void CommandLog::RecordDepfile(std::string_view depfile, FileStamp stamp, FineTime fine_time,
                               DepfileOutcome outcome,
                               const std::vector<std::string>& prerequisites) {
  DepfileRecord record{stamp, fine_time, outcome, {}};
  DepfileRecord* recorded = depfiles_.Find(depfile);
  if (recorded != nullptr && recorded->stamp == stamp && recorded->fine_time == fine_time &&
      recorded->outcome == outcome &&
      std::equal(recorded->prerequisites.begin(), recorded->prerequisites.end(),
                 prerequisites.begin(), prerequisites.end())) {
    return;
  }
  record.prerequisites.reserve(prerequisites.size());
  for (const std::string& prerequisite : prerequisites) {
    record.prerequisites.push_back(Keep(prerequisite));
  }
  if (recorded != nullptr) {
    *recorded = std::move(record);
  } else {
    depfiles_.Add(Keep(std::string(depfile)), std::move(record));
  }
  changed_since_parse_ = true;
}

void CommandLog::ForgetDepfile(std::string_view depfile) {
  if (depfiles_.Remove(depfile)) changed_since_parse_ = true;
}

bool CommandLog::operator==(const CommandLog& other) const {
  return compiles_ == other.compiles_ && depfiles_ == other.depfiles_ && links_ == other.links_;
}

std::string_view CommandLog::Keep(std::string text) {
  return recorded_texts_.emplace_back(std::move(text));
}

CommandLog ParseCommandLog(std::string_view bytes) {
  CommandLog log;
  log.parsed_bytes_ = std::make_unique<const std::string>(bytes);
  LogReader reader(*log.parsed_bytes_);
  if (!reader.Take(kVersionLine)) return {};

  // Names come in strictly increasing order, so each table is filled at
  // once, sized for what it holds.
  std::vector<NameTable<std::string_view>::Entry> compiles;
  NameOrder compile_order;
  while (reader.Take(kCompileWord)) {
    std::size_t name_length = 0;
    std::size_t command_length = 0;
    std::string_view name;
    std::string_view command;
    if (!reader.TakeLength(name_length) || !reader.TakeLength(command_length) ||
        !reader.Take("\n") || !reader.TakeField(name_length, name) ||
        !reader.TakeField(command_length, command) || !compile_order.Accept(name)) {
      return {};
    }
    compiles.push_back({name, command});
  }

  std::vector<NameTable<DepfileRecord>::Entry> depfiles;
  NameOrder depfile_order;
  while (reader.Take(kDepfileWord)) {
    std::size_t name_length = 0;
    std::size_t count = 0;
    int outcome = 0;
    std::string_view name;
    DepfileRecord record;
    if (!reader.TakeLength(name_length) || !reader.TakeNumber(record.stamp) ||
        !reader.TakeNumber(record.fine_time) || !reader.TakeNumber(outcome) || outcome < 0 ||
        outcome > static_cast<int>(DepfileOutcome::kUnparsable) || !reader.TakeLength(count) ||
        !reader.Take("\n") || !reader.TakeField(name_length, name) || !depfile_order.Accept(name)) {
      return {};
    }
    record.outcome = static_cast<DepfileOutcome>(outcome);
    record.prerequisites.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      std::size_t length = 0;
      std::string_view prerequisite;
      if (!reader.TakeDigits(length) || !reader.Take("\n") ||
          !reader.TakeField(length, prerequisite)) {
        return {};
      }
      record.prerequisites.push_back(prerequisite);
    }
    depfiles.push_back({name, std::move(record)});
  }

  std::vector<NameTable<LinkRecord>::Entry> links;
  NameOrder link_order;
  while (reader.Take(kLinkWord)) {
    std::size_t name_length = 0;
    std::size_t command_length = 0;
    std::size_t response_length = 0;
    std::string_view name;
    LinkRecord record;
    if (!reader.TakeLength(name_length) || !reader.TakeLength(command_length) ||
        !reader.TakeLength(response_length) || !reader.Take("\n") ||
        !reader.TakeField(name_length, name) || !reader.TakeField(command_length, record.command) ||
        !reader.TakeField(response_length, record.response_text) || !link_order.Accept(name)) {
      return {};
    }
    links.push_back({name, record});
  }

  if (!reader.Take(kEndLine) || !reader.AtEnd()) return {};
  log.compiles_ = NameTable<std::string_view>(std::move(compiles));
  log.depfiles_ = NameTable<DepfileRecord>(std::move(depfiles));
  log.links_ = NameTable<LinkRecord>(std::move(links));
  return log;
}

std::string SerializeCommandLog(const CommandLog& log) {
  // The parser takes only this function's own form, so an unchanged log's
  // bytes are the file's: no sort for a run that recorded nothing new.
  if (log.parsed_bytes_ != nullptr && !log.changed_since_parse_) return *log.parsed_bytes_;

  const auto compiles = SortedByName(log.compiles_);
  const auto depfiles = SortedByName(log.depfiles_);
  const auto links = SortedByName(log.links_);

  std::size_t size = kVersionLine.size() + kEndLine.size();
  for (const auto& [name, command] : compiles) {
    size += kRecordOverhead + name.size() + command.size();
  }
  for (const auto& [name, depfile] : depfiles) {
    size += kRecordOverhead + name.size();
    for (const std::string_view prerequisite : depfile.prerequisites) {
      size += 24 + prerequisite.size();
    }
  }
  for (const auto& [name, link] : links) {
    size += kRecordOverhead + name.size() + link.command.size() + link.response_text.size();
  }
  std::string out;
  out.reserve(size);

  out += kVersionLine;
  for (const auto& [name, command] : compiles) {
    out += kCompileWord;
    AppendNumber(out, name.size());
    AppendNumber(out, command.size());
    out += '\n';
    AppendField(out, name);
    AppendField(out, command);
  }
  for (const auto& [name, depfile] : depfiles) {
    out += kDepfileWord;
    AppendNumber(out, name.size());
    AppendNumber(out, depfile.stamp);
    AppendNumber(out, depfile.fine_time);
    AppendNumber(out, static_cast<int>(depfile.outcome));
    AppendNumber(out, depfile.prerequisites.size());
    out += '\n';
    AppendField(out, name);
    for (const std::string_view prerequisite : depfile.prerequisites) {
      out += std::to_string(prerequisite.size());
      out += '\n';
      AppendField(out, prerequisite);
    }
  }
  for (const auto& [name, link] : links) {
    out += kLinkWord;
    AppendNumber(out, name.size());
    AppendNumber(out, link.command.size());
    AppendNumber(out, link.response_text.size());
    out += '\n';
    AppendField(out, name);
    AppendField(out, link.command);
    AppendField(out, link.response_text);
  }
  out += kEndLine;
  return out;
}

}  // namespace velm
