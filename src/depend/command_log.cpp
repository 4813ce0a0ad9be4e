/*
 * Reads, updates and writes the log of past compiles and links. Parsing checks the version line
 * and checksum, then reads names, compiles and links in that order, because records refer to names
 * by number and are checked against the name count. An update is compared with the kept record
 * first, so the log counts as changed only when something differs. Lookups by name use indexes
 * built on first use, which later additions must extend. Writing reorders the records, renumbers
 * the names and stores times as steps, which the parser undoes with the same running state.
 */
#include "depend/command_log.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace velm {

namespace {

constexpr std::size_t kChecksumSize = 8;
// Marks a name that has no number yet in the file being written.
constexpr NameNumber kUnnumbered = std::numeric_limits<NameNumber>::max();

// The step from one time to the next, in wrapping arithmetic: any two
// times have one, and adding it back gives the second exactly.
std::int64_t Step(std::int64_t from, std::int64_t to) {
  // Signed overflow would be undefined, so the subtraction is done unsigned. From 5 to 3 the step
  // is -2, and Stepped(5, -2) gives 3 again.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(to) -
                                   static_cast<std::uint64_t>(from));
}
std::int64_t Stepped(std::int64_t from, std::int64_t step) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(from) +
                                   static_cast<std::uint64_t>(step));
}

// Reads the records of a file whose version line and checksum are right.
class LogParser {
 public:
  explicit LogParser(std::string_view body) : decoder_(body) {}

  // Must run before the other two readers, which check their numbers against the name count set
  // here. The names are views into the body, not copies.
  bool ReadNames(std::vector<std::string_view>& names) {
    std::uint64_t count = 0;
    // Each name takes at least the byte of its length, so a count above the bytes left cannot be
    // right. Refusing it here keeps a bad count from causing a huge resize.
    if (!decoder_.TakeBelow(decoder_.Left() + 1, count)) return false;
    names.resize(static_cast<std::size_t>(count));
    for (std::string_view& name : names) {
      if (!decoder_.TakeText(name)) return false;
    }
    name_count_ = count;
    return true;
  }

  bool ReadCompiles(std::vector<CompileRecord>& compiles) {
    std::uint64_t count = 0;
    if (!decoder_.TakeBelow(decoder_.Left() + 1, count)) return false;
    compiles.resize(static_cast<std::size_t>(count));
    for (CompileRecord& record : compiles) {
      if (!ReadCompile(record)) return false;
    }
    return true;
  }

  // Reads the last part of the body, so it also decides whether the file ends where it should: a
  // byte left over refuses the whole log.
  bool ReadLinks(std::vector<LinkRecord>& links) {
    std::uint64_t count = 0;
    if (!decoder_.TakeBelow(decoder_.Left() + 1, count)) return false;
    links.resize(static_cast<std::size_t>(count));
    for (LinkRecord& link : links) {
      std::uint64_t executable = 0;
      if (!decoder_.TakeBelow(name_count_, executable) || !decoder_.TakeText(link.command) ||
          !decoder_.TakeText(link.response_text)) {
        return false;
      }
      link.executable = static_cast<NameNumber>(executable);
    }
    return decoder_.AtEnd();
  }

 private:
  // Reads the fields in exactly the order SerializeCommandLog appends them. The stamp is rebuilt
  // from the previous record's stamp, so records can only be read from the first onwards.
  bool ReadCompile(CompileRecord& record) {
    std::uint64_t object = 0;
    std::uint64_t sized = 0;
    std::int64_t stamp_step = 0;
    if (!decoder_.TakeBelow(name_count_, object) || !decoder_.TakeFixed64(record.command_hash) ||
        !decoder_.TakeUnsigned(sized) || !decoder_.TakeSigned(stamp_step) ||
        !TakeStamp(last_stamp_, stamp_step, record.object_state.stamp)) {
      return false;
    }
    record.object = static_cast<NameNumber>(object);
    // The low bit says whether the object existed, the rest is its size: 201 is a found object of
    // 100 bytes.
    record.object_state.size = sized >> 1;
    last_stamp_ = record.object_state.stamp;
    // A missing object has no time step in the file and leaves last_time_ alone, so the next found
    // object steps from the last one that existed. The writer does the same.
    if ((sized & 1) != 0) {
      std::int64_t time_step = 0;
      if (!decoder_.TakeSigned(time_step)) return false;
      last_time_ = Stepped(last_time_, time_step);
      record.object_state.fine_time = last_time_;
    }
    return ReadDepfile(record);
  }

  // Uses the object's stamp and time as its base, so ReadCompile must have filled object_state
  // before the call.
  bool ReadDepfile(CompileRecord& record) {
    std::uint8_t kind = 0;
    // Checked before the cast, so that no value outside the enumeration reaches the record.
    if (!decoder_.TakeByte(kind) || kind > static_cast<std::uint8_t>(DepfileKind::kUnparsable)) {
      return false;
    }
    DepfileRecord& depfile = record.depfile;
    depfile.kind = static_cast<DepfileKind>(kind);
    // The kinds below kNotOurs end with the kind byte; stamp, time and names keep their defaults.
    if (!WasRead(depfile.kind)) return true;
    std::int64_t stamp_step = 0;
    std::int64_t time_step = 0;
    std::uint64_t count = 0;
    if (!decoder_.TakeSigned(stamp_step) ||
        !TakeStamp(record.object_state.stamp, stamp_step, depfile.stamp) ||
        !decoder_.TakeSigned(time_step) || !decoder_.TakeUnsigned(count) ||
        count > std::numeric_limits<std::uint32_t>::max()) {
      return false;
    }
    depfile.fine_time = Stepped(record.object_state.fine_time.value_or(0), time_step);
    const std::size_t left = decoder_.Left();
    std::string_view rest;
    // Taking zero bytes moves nothing on; it only gives the address where the encoded numbers
    // begin.
    if (!decoder_.TakeBytes(0, rest)) return false;
    const char* const start = rest.data();
    // Every number is decoded and checked against the name count once here.
    // PrerequisiteNumbers::ForEach later walks the same bytes by count alone, with no end to stop
    // at, and its callers index the names with the results.
    if (!decoder_.SkipNumbersBelow(count, name_count_)) return false;
    // The bytes used are the difference in what is left: with 50 left before the skip and 43
    // after, the view is 7 bytes long.
    depfile.prerequisites = PrerequisiteNumbers(std::string_view(start, left - decoder_.Left()),
                                                static_cast<std::uint32_t>(count));
    return true;
  }

  static bool TakeStamp(FileStamp from, std::int64_t step, FileStamp& stamp) {
    // Any two stamps are less than 2^32 apart; a larger step would
    // overflow the sum.
    if (step < -(std::int64_t{1} << 32) || step > (std::int64_t{1} << 32)) return false;
    const std::int64_t value = static_cast<std::int64_t>(from) + step;
    if (value < std::numeric_limits<FileStamp>::min() ||
        value > std::numeric_limits<FileStamp>::max()) {
      return false;
    }
    stamp = static_cast<FileStamp>(value);
    return true;
  }

  LogDecoder decoder_;
  std::uint64_t name_count_ = 0;
  // The stamp and time that the next record steps from. They must advance at the same points as
  // last_stamp and last_time in SerializeCommandLog, or every later record comes out wrong.
  FileStamp last_stamp_ = 0;
  ModificationTime last_time_ = 0;
};

// The two logs may number the same name differently, so the prerequisites are compared as text,
// each number resolved in its own log.
bool SameDepfile(const CommandLog& log, const DepfileRecord& kept, const CommandLog& other_log,
                 const DepfileRecord& other) {
  if (kept.kind != other.kind || kept.stamp != other.stamp || kept.fine_time != other.fine_time ||
      kept.prerequisites.size() != other.prerequisites.size()) {
    return false;
  }
  std::vector<std::string_view> names;
  kept.prerequisites.ForEach([&](NameNumber number) {
    names.push_back(log.Name(number));
    return true;
  });
  std::size_t at = 0;
  // The sizes were found equal above, so at stays within names.
  return other.prerequisites.ForEach(
      [&](NameNumber number) { return other_log.Name(number) == names[at++]; });
}

}  // namespace

std::uint64_t CommandHash(std::string_view command) { return LogHash(command); }

std::optional<NameNumber> CommandLog::NumberOf(std::string_view name) const {
  // The index is built from all names known at this moment; names added afterwards reach it
  // through Intern.
  if (!name_index_) {
    std::vector<NameTable<NameNumber>::Entry> entries;
    entries.reserve(names_.size());
    for (std::size_t i = 0; i < names_.size(); ++i) {
      entries.push_back({names_[i], static_cast<NameNumber>(i)});
    }
    name_index_.emplace(std::move(entries));
  }
  const NameNumber* number = name_index_->Find(name);
  if (number == nullptr) return std::nullopt;
  return *number;
}

const NameTable<std::size_t>& CommandLog::CompileIndex() const {
  if (!compile_index_) {
    std::vector<NameTable<std::size_t>::Entry> entries;
    entries.reserve(compiles_.size());
    for (std::size_t i = 0; i < compiles_.size(); ++i) {
      entries.push_back({names_[compiles_[i].object], i});
    }
    compile_index_.emplace(std::move(entries));
  }
  return *compile_index_;
}

// A hit at the cursor needs no index at all. When the object is not there, the index finds it and
// the cursor jumps behind it, so a run that is in order from then on is quick again. A miss leaves
// the cursor where it was.
const CompileRecord* CommandLog::FindCompile(std::string_view object_file,
                                             std::size_t& cursor) const {
  if (cursor < compiles_.size() && names_[compiles_[cursor].object] == object_file) {
    return &compiles_[cursor++];
  }
  const std::size_t* at = CompileIndex().Find(object_file);
  if (at == nullptr) return nullptr;
  cursor = *at + 1;
  return &compiles_[*at];
}

const LinkRecord* CommandLog::FindLink(std::string_view executable) const {
  for (const LinkRecord& link : links_) {
    if (names_[link.executable] == executable) return &link;
  }
  return nullptr;
}

// Copies the text into the log and returns a view of the copy. A deque does not move its strings
// when it grows at the end; a vector would, and views of short strings would dangle.
std::string_view CommandLog::Keep(std::string_view text) { return kept_.emplace_back(text); }

// Gives the name's number, adding the name if it is new. The table and the index hold the kept
// copy, because the caller's text may not live as long as the log.
NameNumber CommandLog::Intern(std::string_view name) {
  if (const std::optional<NameNumber> known = NumberOf(name)) return *known;
  const std::string_view kept = Keep(name);
  const auto number = static_cast<NameNumber>(names_.size());
  names_.push_back(kept);
  // NumberOf above has built the index by now, so it can be used without a check.
  name_index_->Add(kept, number);
  return number;
}

// Compares the cheap fields first. The equal prerequisite counts also keep the index in the last
// step within the update's list.
bool CommandLog::SameRecord(const CompileRecord& record, const NewCompileRecord& update) const {
  const DepfileRecord& depfile = record.depfile;
  if (record.command_hash != CommandHash(update.command) ||
      record.object_state != update.object_state || depfile.kind != update.depfile.kind ||
      depfile.stamp != update.depfile.stamp || depfile.fine_time != update.depfile.fine_time ||
      depfile.prerequisites.size() != update.depfile.prerequisites.size()) {
    return false;
  }
  std::size_t at = 0;
  return depfile.prerequisites.ForEach(
      [&](NameNumber number) { return names_[number] == update.depfile.prerequisites[at++]; });
}

void CommandLog::Apply(const NewCompileRecord& update) {
  const std::size_t* existing = CompileIndex().Find(update.object_file);
  // Returning before anything is interned or kept leaves an unchanged log untouched, and Changed()
  // with it.
  if (existing != nullptr && SameRecord(compiles_[*existing], update)) return;
  CompileRecord record;
  record.object = Intern(update.object_file);
  record.command_hash = CommandHash(update.command);
  record.object_state = update.object_state;
  record.depfile.kind = update.depfile.kind;
  if (WasRead(update.depfile.kind)) {
    record.depfile.stamp = update.depfile.stamp;
    record.depfile.fine_time = update.depfile.fine_time;
    std::string encoded;
    for (const std::string& prerequisite : update.depfile.prerequisites) {
      AppendUnsigned(encoded, Intern(prerequisite));
    }
    // The encoded bytes are local to this call and the record holds only a view, so they go into
    // the log's own storage.
    record.depfile.prerequisites = PrerequisiteNumbers(
        Keep(encoded), static_cast<std::uint32_t>(update.depfile.prerequisites.size()));
  }
  changed_ = true;
  if (existing != nullptr) {
    // The record keeps its place and its object's name, so the index entry stays right.
    compiles_[*existing] = record;
    return;
  }
  // CompileIndex() above has built the index. The size before the push is the position the new
  // record is about to take.
  compile_index_->Add(names_[record.object], compiles_.size());
  compiles_.push_back(record);
}

void CommandLog::Apply(const NewLinkRecord& update) {
  for (LinkRecord& link : links_) {
    if (names_[link.executable] != update.executable) continue;
    if (link.command == update.command && link.response_text == update.response_text) return;
    // Only the views are replaced; the earlier texts stay in the log's storage, so views given out
    // before remain valid.
    link.command = Keep(update.command);
    link.response_text = Keep(update.response_text);
    changed_ = true;
    return;
  }
  links_.push_back(
      LinkRecord{Intern(update.executable), Keep(update.command), Keep(update.response_text)});
  changed_ = true;
}

// Numbers are resolved to names on both sides, so two logs with differently numbered tables can be
// equal. Order counts, while unused names and the changed flag do not.
bool CommandLog::operator==(const CommandLog& other) const {
  if (compiles_.size() != other.compiles_.size() || links_.size() != other.links_.size()) {
    return false;
  }
  for (std::size_t i = 0; i < compiles_.size(); ++i) {
    const CompileRecord& record = compiles_[i];
    const CompileRecord& theirs = other.compiles_[i];
    if (names_[record.object] != other.names_[theirs.object] ||
        theirs.command_hash != record.command_hash || theirs.object_state != record.object_state ||
        !SameDepfile(*this, record.depfile, other, theirs.depfile)) {
      return false;
    }
  }
  for (std::size_t i = 0; i < links_.size(); ++i) {
    const LinkRecord& link = links_[i];
    const LinkRecord& theirs = other.links_[i];
    if (names_[link.executable] != other.names_[theirs.executable] ||
        theirs.command != link.command || theirs.response_text != link.response_text) {
      return false;
    }
  }
  return true;
}

CommandLog ParseCommandLog(OwnFileBytes file) {
  const std::string_view bytes = file.View();
  const std::size_t header = kCommandLogVersionLine.size();
  // The size check also keeps the subtraction for body_end from wrapping on a short file.
  if (!bytes.starts_with(kCommandLogVersionLine) || bytes.size() < header + kChecksumSize) {
    return {};
  }
  const std::size_t body_end = bytes.size() - kChecksumSize;
  LogDecoder checksum(bytes.substr(body_end));
  std::uint64_t written = 0;
  // The hash covers the version line as well as the body, just as the writer computes it.
  if (!checksum.TakeFixed64(written) || written != LogHash(bytes.substr(0, body_end))) return {};

  CommandLog log;
  LogParser parser(bytes.substr(header, body_end - header));
  if (!parser.ReadNames(log.names_) || !parser.ReadCompiles(log.compiles_) ||
      !parser.ReadLinks(log.links_)) {
    return {};
  }
  // The views already point into this buffer. Moving the owner leaves the bytes at their address,
  // so they stay valid, and a log refused above never takes the file.
  log.file_ = std::move(file);
  return log;
}

CommandLog ParseCommandLog(std::string_view bytes) {
  OwnFileBytes file{std::make_unique_for_overwrite<char[]>(bytes.size()), bytes.size()};
  // An empty view may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!bytes.empty()) std::memcpy(file.bytes.get(), bytes.data(), bytes.size());
  return ParseCommandLog(std::move(file));
}

namespace {

// The records in the order the file keeps them: the script's objects'
// first, in the script's order, then the others in the log's.
std::vector<const CompileRecord*> RecordOrder(const CommandLog& log,
                                              std::span<const std::string_view> objects) {
  const std::vector<CompileRecord>& compiles = log.Compiles();
  std::vector<const CompileRecord*> order;
  order.reserve(compiles.size());
  std::vector<bool> placed(compiles.size());
  std::size_t cursor = 0;
  for (const std::string_view object : objects) {
    const CompileRecord* record = log.FindCompile(object, cursor);
    if (record == nullptr) continue;
    // FindCompile returns a pointer into this same vector, so the difference is the record's
    // position.
    const auto at = static_cast<std::size_t>(record - compiles.data());
    // An object listed twice is placed only the first time.
    if (placed[at]) continue;
    placed[at] = true;
    order.push_back(record);
  }
  for (std::size_t i = 0; i < compiles.size(); ++i) {
    if (!placed[i]) order.push_back(&compiles[i]);
  }
  return order;
}

}  // namespace

bool CommandLog::KeepsOrderOf(std::span<const std::string_view> objects_in_script_order) const {
  const std::vector<const CompileRecord*> order = RecordOrder(*this, objects_in_script_order);
  for (std::size_t i = 0; i < order.size(); ++i) {
    // The order is the log's own exactly when each position holds the record already stored there.
    if (order[i] != &compiles_[i]) return false;
  }
  return true;
}

std::string SerializeCommandLog(const CommandLog& log,
                                std::span<const std::string_view> objects_in_script_order) {
  const std::vector<const CompileRecord*> order = RecordOrder(log, objects_in_script_order);

  // Names are numbered as the records first name them; a name no record
  // names any more is left out.
  std::vector<NameNumber> renumbered(log.NameCount(), kUnnumbered);
  std::vector<std::string_view> names;
  // If the first record names old numbers 5, 2 and 5, then 5 becomes 0, 2 becomes 1, and the
  // second 5 changes nothing. It returns true so that ForEach goes on to the end.
  const auto number = [&](NameNumber old) {
    if (renumbered[old] == kUnnumbered) {
      renumbered[old] = static_cast<NameNumber>(names.size());
      names.push_back(log.Name(old));
    }
    return true;
  };
  // An estimate for the reservation only: the string still grows if it falls short. Prerequisite
  // bytes count double, as a new number may take more bytes than the old one.
  std::size_t size = kCommandLogVersionLine.size() + 3 * 10 + kChecksumSize;
  for (const CompileRecord* record : order) {
    number(record->object);
    record->depfile.prerequisites.ForEach(number);
    size += 64 + 2 * record->depfile.prerequisites.encoded().size();
  }
  for (const LinkRecord& link : log.Links()) {
    number(link.executable);
    size += 32 + link.command.size() + link.response_text.size();
  }
  for (const std::string_view name : names) size += 5 + name.size();

  std::string out;
  out.reserve(size);
  out += kCommandLogVersionLine;
  AppendUnsigned(out, names.size());
  for (const std::string_view name : names) {
    AppendUnsigned(out, name.size());
    out += name;
  }
  AppendUnsigned(out, order.size());
  FileStamp last_stamp = 0;
  ModificationTime last_time = 0;
  for (const CompileRecord* record : order) {
    const EntryState& object = record->object_state;
    AppendUnsigned(out, renumbered[record->object]);
    AppendFixed64(out, record->command_hash);
    // A found object of 100 bytes is written as 201, a missing one of size 0 as 0.
    AppendUnsigned(out, object.size << 1 | (object.Exists() ? 1 : 0));
    AppendSigned(out, std::int64_t{object.stamp} - last_stamp);
    last_stamp = object.stamp;
    if (object.fine_time) {
      AppendSigned(out, Step(last_time, *object.fine_time));
      last_time = *object.fine_time;
    }
    const DepfileRecord& depfile = record->depfile;
    out += static_cast<char>(depfile.kind);
    // Must match the early return in ReadDepfile: nothing follows the kind byte here.
    if (!WasRead(depfile.kind)) continue;
    AppendSigned(out, std::int64_t{depfile.stamp} - object.stamp);
    AppendSigned(out, Step(object.fine_time.value_or(0), depfile.fine_time));
    AppendUnsigned(out, depfile.prerequisites.size());
    depfile.prerequisites.ForEach([&](NameNumber old) {
      AppendUnsigned(out, renumbered[old]);
      return true;
    });
  }
  AppendUnsigned(out, log.Links().size());
  for (const LinkRecord& link : log.Links()) {
    AppendUnsigned(out, renumbered[link.executable]);
    AppendUnsigned(out, link.command.size());
    out += link.command;
    AppendUnsigned(out, link.response_text.size());
    out += link.response_text;
  }
  // The hash is computed before the append changes the string, so it covers everything up to the
  // checksum but not the checksum itself.
  AppendFixed64(out, LogHash(out));
  return out;
}

}  // namespace velm
