#include "depend/depfile_check.h"

#include <functional>
#include <utility>
#include <vector>

#include "core/stamp_lookup.h"
#include "depend/depfile_parser.h"

namespace velm {

namespace {

// The most a depfile's names may hold, in all, for the log to keep them; a
// larger one is read again on every run rather than held in memory.
constexpr std::size_t kMostRecordedBytes = 1 << 20;

DepfileKind KindOf(DepfileOutcome outcome) {
  switch (outcome) {
    case DepfileOutcome::kNotOurs:
      return DepfileKind::kNotOurs;
    case DepfileOutcome::kComplete:
      return DepfileKind::kComplete;
    case DepfileOutcome::kUnparsable:
      break;
  }
  return DepfileKind::kUnparsable;
}

// Takes a depfile's prerequisites in its order and judges each against the
// object; the first cause is the reason, and no more are wanted after it.
// A missing prerequisite (a deleted or renamed header) is no missing file
// of the script, so nothing is reported.
class PrerequisiteJudge {
 public:
  PrerequisiteJudge(const SourceModule& module, const EntryState& object)
      : module_(module), object_(object) {}

  // Whether it wants the next one.
  bool Judge(std::string_view prerequisite, const OrStop<EntryState>& state) {
    if (state.stopped()) {
      stop_ = state.stop();
    } else if (!state->Exists()) {
      reason_ = std::string(prerequisite) + " does not exist.";
    } else if (IsNewer(*state, object_)) {
      reason_ = std::string(prerequisite) + " is newer than " + module_.object_file + ".";
    }
    return !Decided();
  }
  // The module's own source was judged against its object already.
  bool IsOwnSource(std::string_view prerequisite) const {
    return prerequisite == module_.source_file;
  }

  bool Decided() const { return stop_ || reason_; }
  OrStop<DepfileVerdict> Verdict() const {
    if (stop_) return *stop_;
    return DepfileVerdict{reason_, std::nullopt};
  }

 private:
  const SourceModule& module_;
  const EntryState& object_;
  MaybeStop stop_;
  std::optional<std::string> reason_;
};

// Reads the depfile found at lookup into a reading, each name handed to
// judge as well (which may say it wants no more).
struct DepfileRead {
  FileRead file;
  DepfileOutcome outcome = DepfileOutcome::kNotOurs;
  DepfileReading reading;
};

DepfileRead ReadDepfile(Files& files, const SourceModule& module, const FileLookup& lookup,
                        const std::function<bool(std::string_view)>& judge) {
  DepfileRead read;
  read.reading.stamp = lookup.stamp;
  read.reading.fine_time = lookup.fine_time;
  std::size_t said_bytes = 0;
  bool keep = true;
  const PrerequisiteSink sink = [&](std::string_view prerequisite) {
    said_bytes += prerequisite.size();
    keep = keep && said_bytes <= kMostRecordedBytes;
    if (keep) {
      read.reading.prerequisites.emplace_back(prerequisite);
    } else if (!read.reading.prerequisites.empty()) {
      read.reading.prerequisites = std::vector<std::string>();
    }
    return judge(prerequisite);
  };
  DepfileParser parser(module.object_file);
  read.file = files.ReadFile(module.depfile,
                             [&](std::string_view piece) { return parser.Feed(piece, sink); });
  if (read.file.status == FileRead::Status::kRead) {
    read.outcome = parser.Finish(sink);
    read.reading.kind = KindOf(read.outcome);
  }
  if (!keep) read.reading.kind = DepfileKind::kUnkept;
  return read;
}

}  // namespace

OrStop<DepfileVerdict> JudgeDepfile(Files& files, PrerequisiteTimes& prerequisites,
                                    const CommandLog& log, const SourceModule& module,
                                    const EntryState& object, const DepfileRecord* kept) {
  // Made only for the verdict that needs it: most modules judge their
  // depfile without a word.
  const auto unreadable = [&module] {
    return std::optional<std::string>(module.depfile + " cannot be read.");
  };
  PrerequisiteJudge judge(module, object);

  const FileLookup lookup = files.FindEntry(module.depfile);
  if (lookup.result == FileLookup::Result::kFailed) {
    return LookupFailure(module.depfile, lookup.failure);
  }
  if (lookup.result == FileLookup::Result::kMissing) {
    DepfileVerdict verdict;
    if (kept == nullptr || kept->kind != DepfileKind::kNone) verdict.found = DepfileReading{};
    return verdict;
  }
  // A depfile with the times it had when it was last read whole says what
  // it said then: a no-op run of many modules reads none of them.
  if (kept != nullptr && WasRead(kept->kind) && kept->stamp == lookup.stamp &&
      kept->fine_time == lookup.fine_time) {
    const bool judged_all = kept->prerequisites.ForEach([&](NameNumber number) {
      // A name looked up already that is there and not newer asks for
      // nothing, whether it is the module's own source or not: thousands
      // of modules share their headers.
      if (const EntryState* known = prerequisites.Known(number);
          known != nullptr && known->Exists() && !IsNewer(*known, object)) {
        return true;
      }
      const std::string_view name = log.Name(number);
      return judge.IsOwnSource(name) || judge.Judge(name, prerequisites.OfNumber(number));
    });
    if (!judged_all) return judge.Verdict();
    return DepfileVerdict{kept->kind == DepfileKind::kUnparsable ? unreadable() : std::nullopt,
                          std::nullopt};
  }

  // Read afresh.
  DepfileRead read = ReadDepfile(files, module, lookup, [&](std::string_view name) {
    return judge.IsOwnSource(name) || judge.Judge(name, prerequisites.OfName(name));
  });
  if (judge.Decided()) return judge.Verdict();
  switch (read.file.status) {
    case FileRead::Status::kMissing:
    case FileRead::Status::kNotRegular:
      // Not a depfile velm can read: nothing to look for next time.
      return DepfileVerdict{std::nullopt, DepfileReading{}};
    case FileRead::Status::kUnreadable:
      return DepfileVerdict{unreadable(), std::nullopt};
    case FileRead::Status::kLookupFailed:
      return LookupFailure(module.depfile, read.file.failure);
    case FileRead::Status::kRead:
      break;
  }
  if (read.outcome == DepfileOutcome::kUnparsable) {
    return DepfileVerdict{unreadable(), std::nullopt};
  }
  if (kept != nullptr && kept->kind == DepfileKind::kUnkept &&
      read.reading.kind == DepfileKind::kUnkept) {
    return DepfileVerdict{};
  }
  return DepfileVerdict{std::nullopt, std::move(read.reading)};
}

DepfileReading ReadWrittenDepfile(Files& files, const SourceModule& module) {
  const FileLookup lookup = files.FindEntry(module.depfile);
  if (lookup.result == FileLookup::Result::kMissing) return DepfileReading{};
  DepfileReading unkept{DepfileKind::kUnkept, 0, 0, {}};
  if (lookup.result == FileLookup::Result::kFailed) return unkept;
  DepfileRead read = ReadDepfile(files, module, lookup, [](std::string_view) { return true; });
  switch (read.file.status) {
    case FileRead::Status::kMissing:
    case FileRead::Status::kNotRegular:
      return DepfileReading{};
    case FileRead::Status::kUnreadable:
    case FileRead::Status::kLookupFailed:
      return unkept;
    case FileRead::Status::kRead:
      break;
  }
  return std::move(read.reading);
}

}  // namespace velm
