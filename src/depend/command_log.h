#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/name_table.h"
#include "depend/depfile_parser.h"
#include "platform/files.h"

namespace velm {

// The command and response-file text that last linked an executable.
struct LinkRecord {
  std::string_view command;
  std::string_view response_text;

  bool operator==(const LinkRecord&) const = default;
};

// What a depfile said when it was last read whole, with its times then: a
// depfile that still has them says the same, and need not be read again.
struct DepfileRecord {
  FileStamp stamp = 0;
  FineTime fine_time = 0;
  DepfileOutcome outcome = DepfileOutcome::kNotOurs;
  std::vector<std::string_view> prerequisites;

  bool operator==(const DepfileRecord&) const = default;
};

/* The commands that last built each object and linked each executable, as
   .velm_log holds them, and what each depfile said when it was last read.
   Records of names the current script does not name are kept: two scripts
   may share objects.

   The file, every field length-prefixed so that a name or text may hold
   any byte (blanks, CR, LF, NUL, bytes above 127):

     # velm command log 1 LF
     compile NAME_LENGTH COMMAND_LENGTH LF NAME LF COMMAND LF
     ...
     depfile NAME_LENGTH STAMP FINE_TIME OUTCOME COUNT LF NAME LF
         (LENGTH LF PREREQUISITE LF) COUNT times
     ...
     link NAME_LENGTH COMMAND_LENGTH RESPONSE_LENGTH LF NAME LF COMMAND LF RESPONSE LF
     ...
     end LF

   Lengths and counts are decimal byte counts without leading zeros; the
   stamp and the finer time are decimal numbers, a minus sign first when
   negative; the outcome is 0 (not the object's), 1 (complete) or 2
   (unparsable). The compile records come first, then the depfile records,
   then the link records, each kind in strictly increasing byte order of the
   names, so that one log has exactly one form. The end line tells a whole
   file from one cut at a record's end.

   A no-op run of a large program reads every record and changes none, so
   the records point into the bytes they were parsed from and into the
   texts recorded since, which the log owns and never moves or frees: a
   view it gives stays valid as long as the log, whatever is recorded
   after. For the same reason a log is moved, never copied. */
class CommandLog {
 public:
  CommandLog() = default;
  CommandLog(CommandLog&&) = default;
  CommandLog& operator=(CommandLog&&) = default;

  // None when the object has no record.
  std::optional<std::string_view> CompileCommand(std::string_view object_file) const;
  void RecordCompile(std::string_view object_file, std::string command);

  // None when the executable has no record.
  std::optional<LinkRecord> Link(std::string_view executable) const;
  void RecordLink(std::string_view executable, std::string command, std::string response_text);

  // Nullptr when the depfile has no record.
  const DepfileRecord* Depfile(std::string_view depfile) const;
  void RecordDepfile(std::string_view depfile, FileStamp stamp, FineTime fine_time,
                     DepfileOutcome outcome, const std::vector<std::string>& prerequisites);
  // For a depfile a compile has just rewritten: on a disk whose times are
  // coarse, the new one may have the old one's times.
  void ForgetDepfile(std::string_view depfile);

  // The same records, wherever their bytes are kept.
  bool operator==(const CommandLog& other) const;

 private:
  friend CommandLog ParseCommandLog(std::string_view bytes);
  friend std::string SerializeCommandLog(const CommandLog& log);

  // The text, kept for as long as the log.
  std::string_view Keep(std::string text);

  // The file the log was parsed from, exactly as the log serializes while
  // no record has changed.
  std::unique_ptr<const std::string> parsed_bytes_;
  bool changed_since_parse_ = false;
  // Every name and text recorded since: a deque keeps its strings in place.
  std::deque<std::string> recorded_texts_;
  NameTable<std::string_view> compiles_;
  NameTable<DepfileRecord> depfiles_;
  NameTable<LinkRecord> links_;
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
