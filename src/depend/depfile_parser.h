#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velm {

/* What a depfile says about one object file, read as the make rules that
   GCC and Clang write with -MD or -MMD (and -MP):

     util/text.o: util/text.c util/text.h \
      my\ header.h price$$list.h
     util/text.h:

   A backslash before the line end (LF or CR LF) continues the line; "\ "
   is a blank in a name, "\#" is "#", "$$" is "$", any other backslash is
   an ordinary character (before a tab too: the tab ends the name), and an
   unescaped "#" starts a comment. */
enum class DepfileOutcome {
  // The first rule's first target is not the object: some other file of
  // that name, read no further.
  kNotOurs,
  // Read to its end, or as far as the sink wanted it.
  kComplete,
  // Ours, but cut short (it ends in a backslash, or in a backslash and one
  // line end: nothing follows a continued line) or holding what the
  // compilers never write: "::", "|", a rule without ":", a "$" that is
  // not "$$".
  kUnparsable,
};

// Takes one prerequisite of the object, decoded; the view lasts for the
// call only. Returns whether it wants the next one.
using PrerequisiteSink = std::function<bool(std::string_view prerequisite)>;

// Reads a depfile as it arrives, in pieces of any size cut anywhere, and
// hands each prerequisite of a rule whose targets name the object to the
// sink as soon as its name is complete, in the file's order; in an
// unparsable file, those before the fault. It holds no more than the name
// being read, whatever the size of the file.
//
// A target names the object when it is the object's name byte for byte or
// without regard to the letter case of A to Z.
class DepfileParser {
 public:
  explicit DepfileParser(std::string_view object_file);

  // Reads the next bytes of the file. Returns whether it wants more: not
  // once the file proves not ours or unparsable, or the sink has said no.
  bool Feed(std::string_view bytes, const PrerequisiteSink& sink);

  // The file has ended: hands over the last name when the last line ends
  // in one, and tells how the file ended.
  DepfileOutcome Finish(const PrerequisiteSink& sink);

  // The bytes held for the name being read: a name of the object's rules
  // is kept until it is complete, the others are not kept at all.
  std::size_t held_bytes() const { return name_.capacity(); }

 private:
  enum class Mode : unsigned char {
    kBetweenRules,   // where a rule may begin
    kTargets,        // between a rule's targets
    kTarget,         // inside a target
    kPrerequisites,  // between a rule's prerequisites
    kPrerequisite,   // inside a prerequisite
    kComment,        // up to the line feed
    kDone,
  };
  // The start of a sequence that the byte after it decides.
  enum class Pending : unsigned char {
    kNothing,
    kBackslash,
    kBackslashCr,
    kCarriageReturn,
    kDollar,
    kColon,
  };

  std::size_t ReadCommonBytes(std::string_view bytes, std::size_t at);
  void Step(char byte);
  bool ResolvePending(char next);
  void ResolvePendingAtEnd();

  void OnChar(char c);
  void BeginName();
  void AddToName(std::string_view run);
  void OnBlank();
  void OnColon(char next);
  void EndLine(Mode after);
  void OnFault();

  void AddToTarget(std::string_view run);
  void EndTarget();
  void AddToPrerequisite(std::string_view run);
  void EndPrerequisite();
  void EndWith(DepfileOutcome outcome);

  void RememberTail(std::string_view bytes);
  bool EndsInContinuation() const;

  std::string object_file_;
  const PrerequisiteSink* sink_ = nullptr;
  Mode mode_ = Mode::kBetweenRules;
  Pending pending_ = Pending::kNothing;
  DepfileOutcome outcome_ = DepfileOutcome::kNotOurs;
  bool ours_ = false;
  bool rule_names_object_ = false;
  // The target being read is compared as it arrives, never kept.
  std::size_t target_length_ = 0;
  bool target_matches_ = true;
  char target_first_ = '\0';
  std::string name_;
  // The last three bytes of the file so far.
  std::array<char, 3> tail_{};
};

}  // namespace velm
