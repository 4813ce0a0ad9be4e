#include "depend/depfile_parser.h"

#include <cstddef>

namespace velm {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool NamesObject(std::string_view target, std::string_view object_file) {
  if (target.size() != object_file.size()) return false;
  for (std::size_t i = 0; i < target.size(); ++i) {
    if (LowerAscii(target[i]) != LowerAscii(object_file[i])) return false;
  }
  return true;
}

// Reads the bytes of a depfile one name at a time. Once it has met
// something the compilers never write, failed() holds and it reads no
// further.
class DepfileScanner {
 public:
  explicit DepfileScanner(std::string_view bytes) : bytes_(bytes) {}

  bool failed() const { return failed_; }
  bool AtEnd() const { return at_ >= bytes_.size(); }

  // Passes blanks, tabs and continued line ends.
  void SkipBlanks() {
    while (!AtEnd()) {
      if (bytes_[at_] == ' ' || bytes_[at_] == '\t') {
        ++at_;
      } else if (const std::size_t length = ContinuationLength(at_); length != 0) {
        at_ += length;
      } else {
        return;
      }
    }
  }

  // At the end of a line, at a comment, or at the end of the file.
  bool AtLineEnd() const { return AtEnd() || bytes_[at_] == '#' || LineEndLength(at_) != 0; }

  // Passes a comment, when there is one, and the line end.
  void SkipLineEnd() {
    if (AtEnd()) return;
    if (bytes_[at_] == '#') {
      const std::size_t line_feed = bytes_.find('\n', at_);
      if (line_feed == std::string_view::npos) {
        // A comment running into a truncated end.
        failed_ = EndsTruncated(bytes_.size() - 1) ||
                  (bytes_.size() >= 2 && EndsTruncated(bytes_.size() - 2));
        at_ = bytes_.size();
        return;
      }
      at_ = line_feed + 1;
      return;
    }
    at_ += LineEndLength(at_);
  }

  // Passes the colon that ends a rule's targets, when it stands here. A
  // second colon right behind it is a rule of another kind.
  bool AtRuleColon() {
    if (AtEnd() || bytes_[at_] != ':') return false;
    if (at_ + 1 < bytes_.size() && bytes_[at_ + 1] == ':') {
      failed_ = true;
      return false;
    }
    ++at_;
    return true;
  }

  // The name that begins here, decoded. Among the targets a colon ends it
  // ("main.o:main.c" is a rule as much as "main.o: main.c"), but for the
  // colon of a drive letter ("c:/x.o", as compilers on Windows write it).
  std::string ReadName(bool among_targets) {
    std::string name;
    while (!AtEnd() && !EndsName(at_)) {
      const char c = bytes_[at_];
      if (c == '\\') {
        if (EndsTruncated(at_)) {
          failed_ = true;
          break;
        }
        const char next = bytes_[at_ + 1];
        if (next == ' ' || next == '#') {
          name += next;
          at_ += 2;
        } else {
          name += c;
          ++at_;
        }
      } else if (c == '$') {
        if (at_ + 1 >= bytes_.size() || bytes_[at_ + 1] != '$') {
          failed_ = true;  // a variable: make syntax beyond depfiles
          break;
        }
        name += c;
        at_ += 2;
      } else if (c == '|') {
        failed_ = true;  // order-only prerequisites
        break;
      } else if (c == ':' && among_targets && !IsDriveColon(name, at_)) {
        break;
      } else {
        name += c;
        ++at_;
      }
    }
    return name;
  }

 private:
  // LF or CR LF at `at`: its length, else 0.
  std::size_t LineEndLength(std::size_t at) const {
    if (at < bytes_.size() && bytes_[at] == '\n') return 1;
    if (at + 1 < bytes_.size() && bytes_[at] == '\r' && bytes_[at + 1] == '\n') return 2;
    return 0;
  }

  // A backslash right before a line end at `at`: its length with the line
  // end, else 0.
  std::size_t ContinuationLength(std::size_t at) const {
    if (at >= bytes_.size() || bytes_[at] != '\\') return 0;
    const std::size_t line_end = LineEndLength(at + 1);
    return line_end == 0 ? 0 : line_end + 1;
  }

  // A backslash at `at` that the end of the file, or a carriage return and
  // the end, cut off from its line end.
  bool EndsTruncated(std::size_t at) const {
    if (at >= bytes_.size() || bytes_[at] != '\\') return false;
    return at + 1 == bytes_.size() || (at + 2 == bytes_.size() && bytes_[at + 1] == '\r');
  }

  // Whether the colon at `at`, behind the name read so far, is a drive
  // letter's: one letter before it, a slash or backslash after it.
  bool IsDriveColon(std::string_view name, std::size_t at) const {
    const bool letter = name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') ||
                                             (name[0] >= 'a' && name[0] <= 'z'));
    return letter && at + 1 < bytes_.size() && (bytes_[at + 1] == '/' || bytes_[at + 1] == '\\');
  }

  // Whether a name ends before the byte at `at`.
  bool EndsName(std::size_t at) const {
    if (at >= bytes_.size()) return true;
    const char c = bytes_[at];
    return c == ' ' || c == '\t' || c == '#' || LineEndLength(at) != 0 ||
           ContinuationLength(at) != 0;
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

}  // namespace

Depfile ParseDepfile(std::string_view bytes, std::string_view object_file) {
  DepfileScanner scanner(bytes);
  Depfile depfile;
  bool ours = false;
  while (!scanner.failed()) {
    scanner.SkipBlanks();
    if (scanner.AtEnd()) break;
    if (scanner.AtLineEnd()) {
      scanner.SkipLineEnd();
      continue;
    }

    bool names_object = false;
    bool colon = false;
    while (!scanner.AtLineEnd()) {
      colon = scanner.AtRuleColon();
      if (colon || scanner.failed()) break;
      const std::string target = scanner.ReadName(true);
      if (scanner.failed()) break;
      if (!ours) {
        // Only the first target of the first rule tells whose file it is.
        if (!NamesObject(target, object_file)) return Depfile{};
        ours = true;
      }
      names_object = names_object || NamesObject(target, object_file);
      scanner.SkipBlanks();
    }
    if (!ours) return Depfile{};
    if (!colon) {
      depfile.kind = Depfile::Kind::kUnparsable;
      return depfile;
    }

    for (;;) {
      scanner.SkipBlanks();
      if (scanner.AtLineEnd()) {
        scanner.SkipLineEnd();
        break;
      }
      std::string prerequisite = scanner.ReadName(false);
      if (scanner.failed()) break;
      if (names_object) depfile.prerequisites.push_back(std::move(prerequisite));
    }
  }
  if (!ours) return Depfile{};
  depfile.kind = scanner.failed() ? Depfile::Kind::kUnparsable : Depfile::Kind::kComplete;
  return depfile;
}

}  // namespace velm
