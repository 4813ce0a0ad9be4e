#include "depend/depfile_parser.h"

#include <utility>

#include "base/ascii.h"

namespace velm {

namespace {

using ByteSet = std::array<bool, 256>;

constexpr ByteSet BytesOf(std::string_view members) {
  ByteSet set{};
  for (const char c : members) set[static_cast<unsigned char>(c)] = true;
  return set;
}

bool IsIn(const ByteSet& set, char c) { return set[static_cast<unsigned char>(c)]; }

// The bytes that end a name, begin an escape or are a fault; a run of any
// others belongs to the name it stands in and is taken whole.
constexpr ByteSet kNotPlain = BytesOf(" \t\n\r\\$:#|");

// The bytes that matter among names that are not kept: "#" and the line
// feed, which end the line (a carriage return only ends it with a line
// feed behind it), the backslash, which may escape either, and the faults,
// "|" and a "$" alone.
constexpr ByteSet kMatterUnkept = BytesOf("\n\\$#|");

std::size_t RunEnd(std::string_view bytes, std::size_t at, const ByteSet& stops) {
  while (at < bytes.size() && !IsIn(stops, bytes[at])) ++at;
  return at;
}

}  // namespace

DepfileParser::DepfileParser(std::string_view object_file) : object_file_(object_file) {}

bool DepfileParser::Feed(std::string_view bytes, const PrerequisiteSink& sink) {
  if (mode_ == Mode::kDone) return false;
  RememberTail(bytes);
  sink_ = &sink;
  std::size_t at = 0;
  while (at < bytes.size() && mode_ != Mode::kDone) {
    if (mode_ == Mode::kComment) {
      const std::size_t line_feed = bytes.find('\n', at);
      if (line_feed == std::string_view::npos) break;
      mode_ = Mode::kBetweenRules;
      at = line_feed + 1;
      continue;
    }
    if (pending_ == Pending::kNothing) {
      at = ReadCommonBytes(bytes, at);
      if (at == bytes.size() || mode_ == Mode::kDone) break;
    }
    Step(bytes[at++]);
  }
  sink_ = nullptr;
  return mode_ != Mode::kDone;
}

// Takes what most of a depfile is made of, runs of plain bytes, blanks and
// line ends, continued or not, whole within `bytes`, without a Step for
// each byte. Returns where it stopped: at the end, at a byte for Step, or
// where the file proved not ours or unparsable, or the sink said no.
std::size_t DepfileParser::ReadCommonBytes(std::string_view bytes, std::size_t at) {
  const auto followed_by = [&](std::size_t length, std::string_view text) {
    return bytes.substr(at + 1, length) == text;
  };
  while (at < bytes.size() && mode_ != Mode::kDone) {
    if (!rule_names_object_ && (mode_ == Mode::kPrerequisites || mode_ == Mode::kPrerequisite)) {
      // Where names are not kept, where one ends does not matter.
      mode_ = Mode::kPrerequisites;
      at = RunEnd(bytes, at, kMatterUnkept);
      if (at == bytes.size()) break;
    }
    const char c = bytes[at];
    const bool in_name = mode_ == Mode::kTarget || mode_ == Mode::kPrerequisite;
    if (!IsIn(kNotPlain, c)) {
      const std::size_t run_end = RunEnd(bytes, at + 1, kNotPlain);
      BeginName();
      AddToName(bytes.substr(at, run_end - at));
      at = run_end;
    } else if (c == ' ' || c == '\t') {
      if (in_name) OnBlank();
      ++at;
    } else if (c == '\n') {
      EndLine(Mode::kBetweenRules);
      ++at;
    } else if (c == '\r' && followed_by(1, "\n")) {
      EndLine(Mode::kBetweenRules);
      at += 2;
    } else if (c == '\\' && followed_by(1, "\n")) {
      if (in_name) OnBlank();
      at += 2;
    } else if (c == '\\' && followed_by(2, "\r\n")) {
      if (in_name) OnBlank();
      at += 3;
    } else {
      break;
    }
  }
  return at;
}

DepfileOutcome DepfileParser::Finish(const PrerequisiteSink& sink) {
  if (mode_ == Mode::kDone) return outcome_;
  sink_ = &sink;
  ResolvePendingAtEnd();
  if (mode_ != Mode::kDone && ours_ && EndsInContinuation()) EndWith(DepfileOutcome::kUnparsable);
  if (mode_ != Mode::kDone) {
    EndLine(Mode::kBetweenRules);
    if (mode_ != Mode::kDone) EndWith(ours_ ? DepfileOutcome::kComplete : DepfileOutcome::kNotOurs);
  }
  sink_ = nullptr;
  return outcome_;
}

// Any one byte outside a comment, such as one that begins a sequence a cut
// between two pieces has split.
void DepfileParser::Step(char byte) {
  if (!ResolvePending(byte) || mode_ == Mode::kDone) return;
  switch (byte) {
    case ' ':
    case '\t':
      OnBlank();
      return;
    case '\n':
      EndLine(Mode::kBetweenRules);
      return;
    case '#':
      EndLine(Mode::kComment);
      return;
    case '|':
      OnFault();  // order-only prerequisites
      return;
    case '\r':
      pending_ = Pending::kCarriageReturn;
      return;
    case '\\':
      pending_ = Pending::kBackslash;
      return;
    case '$':
      pending_ = Pending::kDollar;
      return;
    case ':':
      pending_ = Pending::kColon;
      return;
    default:
      OnChar(byte);
  }
}

// Settles the sequence begun before `next`. Returns whether `next` is still
// to be read on its own.
bool DepfileParser::ResolvePending(char next) {
  switch (std::exchange(pending_, Pending::kNothing)) {
    case Pending::kNothing:
      return true;
    case Pending::kBackslash:
      if (next == ' ' || next == '#') {
        OnChar(next);
        return false;
      }
      if (next == '\n') {
        OnBlank();  // a continued line
        return false;
      }
      if (next == '\r') {
        pending_ = Pending::kBackslashCr;
        return false;
      }
      OnChar('\\');
      return true;
    case Pending::kBackslashCr:
      if (next == '\n') {
        OnBlank();
        return false;
      }
      OnChar('\\');
      OnChar('\r');
      return true;
    case Pending::kCarriageReturn:
      if (next == '\n') {
        EndLine(Mode::kBetweenRules);
        return false;
      }
      OnChar('\r');  // a carriage return alone is part of a name
      return true;
    case Pending::kDollar:
      if (next == '$') {
        OnChar('$');
      } else {
        OnFault();  // a variable: make syntax beyond depfiles
      }
      return false;
    case Pending::kColon:
      OnColon(next);
      return true;
  }
  return true;
}

void DepfileParser::ResolvePendingAtEnd() {
  switch (std::exchange(pending_, Pending::kNothing)) {
    case Pending::kNothing:
      return;
    case Pending::kBackslash:
    case Pending::kBackslashCr:
    case Pending::kDollar:
      OnFault();
      return;
    case Pending::kCarriageReturn:
      OnChar('\r');
      return;
    case Pending::kColon:
      OnColon('\0');  // no byte follows: neither a second colon nor a slash
      return;
  }
}

void DepfileParser::OnChar(char c) {
  BeginName();
  AddToName(std::string_view(&c, 1));
}

// A name begins, unless one is being read.
void DepfileParser::BeginName() {
  switch (mode_) {
    case Mode::kBetweenRules:
    case Mode::kTargets:
      mode_ = Mode::kTarget;
      target_length_ = 0;
      target_matches_ = true;
      return;
    case Mode::kPrerequisites:
      mode_ = Mode::kPrerequisite;
      return;
    case Mode::kTarget:
    case Mode::kPrerequisite:
    case Mode::kComment:
    case Mode::kDone:
      return;
  }
}

void DepfileParser::AddToName(std::string_view run) {
  if (mode_ == Mode::kTarget) {
    AddToTarget(run);
  } else if (mode_ == Mode::kPrerequisite) {
    AddToPrerequisite(run);
  }
}

// A blank, a tab or a continued line end.
void DepfileParser::OnBlank() {
  if (mode_ == Mode::kTarget) {
    EndTarget();
  } else if (mode_ == Mode::kPrerequisite) {
    EndPrerequisite();
    if (mode_ != Mode::kDone) mode_ = Mode::kPrerequisites;
  }
}

// Among the targets a colon ends the name ("main.o:main.c" is a rule as
// much as "main.o: main.c"), but for the colon of a drive letter ("c:/x.o",
// as compilers on Windows write it); a second colon right behind it is a
// rule of another kind. Among the prerequisites it is an ordinary byte.
void DepfileParser::OnColon(char next) {
  switch (mode_) {
    case Mode::kPrerequisites:
    case Mode::kPrerequisite:
      OnChar(':');
      return;
    case Mode::kTarget:
      if (target_length_ == 1 && IsAsciiLetter(target_first_) && (next == '/' || next == '\\')) {
        AddToTarget(":");
        return;
      }
      EndTarget();
      if (mode_ == Mode::kDone) return;
      [[fallthrough]];
    case Mode::kBetweenRules:
    case Mode::kTargets:
      if (next == ':') {
        OnFault();
      } else if (!ours_) {
        EndWith(DepfileOutcome::kNotOurs);  // a rule without targets comes first
      } else {
        mode_ = Mode::kPrerequisites;
      }
      return;
    case Mode::kComment:
    case Mode::kDone:
      return;
  }
}

// A line feed, CR LF or "#" (the comment's line then ends the line), or the
// end of the file.
void DepfileParser::EndLine(Mode after) {
  switch (mode_) {
    case Mode::kTarget:
      EndTarget();
      if (mode_ == Mode::kDone) return;
      [[fallthrough]];
    case Mode::kTargets:
      EndWith(DepfileOutcome::kUnparsable);  // a rule without ":"
      return;
    case Mode::kPrerequisite:
      EndPrerequisite();
      if (mode_ == Mode::kDone) return;
      [[fallthrough]];
    case Mode::kPrerequisites:
      rule_names_object_ = false;
      [[fallthrough]];
    case Mode::kBetweenRules:
      mode_ = after;
      return;
    case Mode::kComment:
    case Mode::kDone:
      return;
  }
}

// What the compilers never write. A first target cut short by it tells
// nothing: such a file is not ours.
void DepfileParser::OnFault() {
  EndWith(ours_ ? DepfileOutcome::kUnparsable : DepfileOutcome::kNotOurs);
}

void DepfileParser::AddToTarget(std::string_view run) {
  if (run.empty()) return;
  if (target_length_ == 0) target_first_ = run[0];
  const std::string_view object(object_file_);
  target_matches_ = target_matches_ && target_length_ + run.size() <= object.size() &&
                    EqualsIgnoringCase(run, object.substr(target_length_, run.size()));
  target_length_ += run.size();
  // Only the first target of the first rule tells whose file it is; once
  // it differs, whatever follows cannot make the file ours.
  if (!ours_ && !target_matches_) EndWith(DepfileOutcome::kNotOurs);
}

void DepfileParser::EndTarget() {
  const bool names_object = target_matches_ && target_length_ == object_file_.size();
  if (!ours_) {
    if (!names_object) {
      EndWith(DepfileOutcome::kNotOurs);
      return;
    }
    ours_ = true;
  }
  rule_names_object_ = rule_names_object_ || names_object;
  mode_ = Mode::kTargets;
}

void DepfileParser::AddToPrerequisite(std::string_view run) {
  if (rule_names_object_) name_.append(run);
}

void DepfileParser::EndPrerequisite() {
  if (!rule_names_object_) return;
  const bool wants_more = (*sink_)(name_);
  name_.clear();
  if (!wants_more) EndWith(DepfileOutcome::kComplete);
}

void DepfileParser::EndWith(DepfileOutcome outcome) {
  mode_ = Mode::kDone;
  outcome_ = outcome;
}

void DepfileParser::RememberTail(std::string_view bytes) {
  const std::size_t from = bytes.size() > tail_.size() ? bytes.size() - tail_.size() : 0;
  for (const char c : bytes.substr(from)) tail_ = {tail_[1], tail_[2], c};
}

// A backslash as the last byte, or before the last line end: a file cut
// after a continued line (or inside a continued comment), which GCC and
// Clang never end a file with. What the continued line held is lost.
bool DepfileParser::EndsInContinuation() const {
  const auto [a, b, c] = tail_;
  return c == '\\' || (b == '\\' && (c == '\r' || c == '\n')) ||
         (a == '\\' && b == '\r' && c == '\n');
}

}  // namespace velm
