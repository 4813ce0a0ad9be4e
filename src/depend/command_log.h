#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/name_table.h"
#include "core/entry_state.h"
#include "depend/log_encoding.h"
#include "platform/files.h"

namespace velm {

// A name's place in the log's table of names: every object, executable
// and prerequisite is kept there once, and the records name it by number.
using NameNumber = std::uint32_t;

// A depfile's prerequisites in the depfile's order, as the numbers of
// their names, each in one to five bytes where the log keeps them.
class PrerequisiteNumbers {
 public:
  PrerequisiteNumbers() = default;
  PrerequisiteNumbers(std::string_view encoded, std::uint32_t count)
      : encoded_(encoded), count_(count) {}

  std::uint32_t size() const { return count_; }
  std::string_view encoded() const { return encoded_; }
  // Hands each number to take, in order, until take says no; whether it
  // went through them all.
  template <typename Take>
  bool ForEach(Take take) const;

 private:
  std::string_view encoded_;
  std::uint32_t count_ = 0;
};

// What became of a module's depfile, as the log keeps it.
enum class DepfileKind : std::uint8_t {
  kNone,        // its compile wrote none: none is looked for
  kUnkept,      // its names are too many to keep: it is read on every run
  kNotOurs,     // another file of that name (its first target is not the object)
  kComplete,    // read to its end
  kUnparsable,  // ours, but cut short or of other syntax: the names before the fault
};

// Whether a depfile of this kind was read, and so has times and names.
inline bool WasRead(DepfileKind kind) { return kind >= DepfileKind::kNotOurs; }

// The depfile beside an object, as it was when its names were taken: a
// depfile that still has these times says the same, and is not read again.
struct DepfileRecord {
  DepfileKind kind = DepfileKind::kNone;
  FileStamp stamp = 0;
  ModificationTime fine_time = 0;
  PrerequisiteNumbers prerequisites;
};

// The command that last built an object, kept as its hash, with the
// object as velm saw it when that compile ended (or when the record was
// adopted): an object that is no longer so was not made by the command.
struct CompileRecord {
  NameNumber object = 0;
  std::uint64_t command_hash = 0;
  EntryState object_state;
  DepfileRecord depfile;
};

// The command and response-file text that last linked an executable.
struct LinkRecord {
  NameNumber executable = 0;
  std::string_view command;
  std::string_view response_text;
};

// A depfile as the run has just found it, its names as text.
struct DepfileReading {
  DepfileKind kind = DepfileKind::kNone;
  FileStamp stamp = 0;
  ModificationTime fine_time = 0;
  std::vector<std::string> prerequisites;

  friend bool operator==(const DepfileReading&, const DepfileReading&) = default;
};

// A compile record the run would keep: for a compile that succeeded, or
// for an up-to-date module that had none.
struct NewCompileRecord {
  std::string object_file;
  std::string command;
  EntryState object_state;
  DepfileReading depfile;

  friend bool operator==(const NewCompileRecord&, const NewCompileRecord&) = default;
};

struct NewLinkRecord {
  std::string executable;
  std::string command;
  std::string response_text;

  friend bool operator==(const NewLinkRecord&, const NewLinkRecord&) = default;
};

// Where the stages hand what the log is to keep, as they come to it: a
// module decided after it sees it.
class LogKeeper {
 public:
  virtual ~LogKeeper() = default;
  virtual void Keep(const NewCompileRecord& record) = 0;
  virtual void Keep(const NewLinkRecord& record) = 0;
};

// The line every .velm_log begins with; a file that does not is read no
// further.
inline constexpr std::string_view kCommandLogVersionLine = "# velm command log 2\n";

// The hash a compile record keeps of its command.
std::uint64_t CommandHash(std::string_view command);

/* The records of .velm_log: for each object the compile that last built it
   (the hash of its command, the object as it was then, and what the
   depfile beside it said), for each executable the link command and
   response-file text that last linked it. Records of names the current
   script does not name are kept: two scripts may share objects.

   The file, every number as LogDecoder reads it (u: unsigned, s: signed,
   both in seven-bit groups; h: eight bytes, lowest first):

     log      = version-line names compiles links checksum
     names    = u:count (u:length bytes)*count     each name once
     compiles = u:count compile*count              in the last run's script order
     compile  = u:object h:command-hash object depfile
     object   = u:(size * 2 + exists) s:stamp-step [s:time-step]   (time-step if it exists;
                                                   sizes are below 2^63, as systems give them)
     depfile  = kind                               0 none written, 1 too large to keep
              | kind s:stamp-step s:time-step u:count u:prerequisite*count
                                                   2 not ours, 3 complete, 4 cut short
     links    = u:count (u:executable u:length bytes u:length bytes)*count
     checksum = h:LogHash of every byte before it

   An object's stamp and time are kept as the steps from the record before
   (a build writes its objects in script order, seconds apart), a
   depfile's as the steps from its object's (one compile wrote both); the
   first record steps from 0. The names are numbered in the order the
   records first name them, so the headers every module includes have the
   smallest numbers. The checksum refuses a file damaged since velm wrote
   it; anything else the writer never writes (a number in another form or
   out of range, bytes left over) refuses it too.

   A no-op run of a large program reads every record and changes none: the
   records point into the one buffer the file was read into, and into the
   texts recorded since, which the log owns and never moves or frees; a view
   it gives stays valid as long as the log. For the same reason a log is
   moved, never copied. */
class CommandLog {
 public:
  CommandLog() = default;
  CommandLog(CommandLog&&) = default;
  CommandLog& operator=(CommandLog&&) = default;

  std::size_t NameCount() const { return names_.size(); }
  std::string_view Name(NameNumber number) const { return names_[number]; }
  // None when the log has no such name; the first call builds an index of
  // every name.
  std::optional<NameNumber> NumberOf(std::string_view name) const;

  const std::vector<CompileRecord>& Compiles() const { return compiles_; }
  // The object's record, sought first at *cursor, where a run that decides
  // the modules in the order the log keeps them finds each one; else
  // through an index of every object, built the first time. The cursor
  // moves past the record found. Nullptr when the object has none.
  const CompileRecord* FindCompile(std::string_view object_file, std::size_t& cursor) const;
  const LinkRecord* FindLink(std::string_view executable) const;
  const std::vector<LinkRecord>& Links() const { return links_; }

  // Puts the record in place of the one the object or executable had.
  void Apply(const NewCompileRecord& record);
  void Apply(const NewLinkRecord& record);
  // Whether any record was added or changed since the log was parsed.
  bool Changed() const { return changed_; }
  // Whether the log came from a file, and the bytes it was parsed from.
  bool WasParsed() const { return file_.bytes != nullptr; }
  std::string_view ParsedBytes() const { return file_.View(); }
  // Whether the records of these objects come first, in this order (each
  // once), as SerializeCommandLog would place them.
  bool KeepsOrderOf(std::span<const std::string_view> objects_in_script_order) const;

  // The same records in the same order, wherever their bytes are kept.
  bool operator==(const CommandLog& other) const;

 private:
  friend CommandLog ParseCommandLog(OwnFileBytes file);

  NameNumber Intern(std::string_view name);
  std::string_view Keep(std::string_view text);
  const NameTable<std::size_t>& CompileIndex() const;
  bool SameRecord(const CompileRecord& record, const NewCompileRecord& update) const;

  OwnFileBytes file_;
  // Every name and text recorded since the parse: a deque keeps its
  // strings in place.
  std::deque<std::string> kept_;
  std::vector<std::string_view> names_;
  std::vector<CompileRecord> compiles_;
  std::vector<LinkRecord> links_;
  // Built when first wanted: a no-op run of an unchanged script wants none.
  mutable std::optional<NameTable<NameNumber>> name_index_;
  mutable std::optional<NameTable<std::size_t>> compile_index_;
  bool changed_ = false;
};

// An empty log for bytes that SerializeCommandLog did not write: another
// version line, a number or a text cut short or out of range, bytes left
// over, a checksum that does not match. The run treats such a file as
// absent and writes it anew.
CommandLog ParseCommandLog(OwnFileBytes file);
// The same, of bytes held elsewhere: they are copied once.
CommandLog ParseCommandLog(std::string_view bytes);

// The log's bytes, the records of the script's objects first, in the
// script's order (each once), the others behind them in the order the log
// kept them: the next run of the script finds its records in its order.
std::string SerializeCommandLog(const CommandLog& log,
                                std::span<const std::string_view> objects_in_script_order);

template <typename Take>
bool PrerequisiteNumbers::ForEach(Take take) const {
  const char* at = encoded_.data();
  for (std::uint32_t i = 0; i < count_; ++i) {
    if (!take(static_cast<NameNumber>(NextUnsigned(at)))) return false;
  }
  return true;
}

}  // namespace velm
