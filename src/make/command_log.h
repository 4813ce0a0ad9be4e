#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velm {

// The command and response-file text that last linked an executable.
struct LinkRecord {
  std::string command;
  std::string response_text;

  bool operator==(const LinkRecord&) const = default;
};

/* The commands that last built each object and linked each executable, as
   .velm_log holds them. Records of names the current script does not name
   are kept: two scripts may share objects.

   The file, every field length-prefixed so that a name or text may hold
   any byte (blanks, CR, LF, NUL, bytes above 127):

     # velm command log 1 LF
     compile NAME_LENGTH COMMAND_LENGTH LF NAME LF COMMAND LF
     ...
     link NAME_LENGTH COMMAND_LENGTH RESPONSE_LENGTH LF NAME LF COMMAND LF RESPONSE LF
     ...
     end LF

   Lengths are decimal byte counts without leading zeros. The compile
   records come first, then the link records, each kind in strictly
   increasing byte order of the names, so that one log has exactly one
   form. The end line tells a whole file from one cut at a record's end. */
class CommandLog {
 public:
  // Nullptr when the object has no record.
  const std::string* CompileCommand(std::string_view object_file) const;
  void RecordCompile(std::string_view object_file, std::string_view command);

  // Nullptr when the executable has no record.
  const LinkRecord* Link(std::string_view executable) const;
  void RecordLink(std::string_view executable, LinkRecord record);

  bool operator==(const CommandLog&) const = default;

 private:
  friend std::string SerializeCommandLog(const CommandLog& log);
  friend CommandLog ParseCommandLog(std::string_view bytes);

  // Looked up by std::string_view without building a std::string.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept {
      return std::hash<std::string_view>{}(name);
    }
  };
  template <typename Record>
  using ByName = std::unordered_map<std::string, Record, NameHash, std::equal_to<>>;

  ByName<std::string> compiles_;
  ByName<LinkRecord> links_;
};

// An empty log for bytes that SerializeCommandLog did not write: another
// version line, a field or length cut short or running past the end, a
// missing end line, anything after it, records out of order or repeated.
// The run treats such a file as absent and writes it anew.
CommandLog ParseCommandLog(std::string_view bytes);

// The same log always gives the same bytes, whatever order its records
// were made in: the run writes the file only when they change.
std::string SerializeCommandLog(const CommandLog& log);

}  // namespace velm
