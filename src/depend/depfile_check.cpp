#include "depend/depfile_check.h"

#include "base/path_names.h"
#include "core/stamp_lookup.h"
#include "depend/depfile_parser.h"

namespace velm {

namespace {

// The most a depfile's names may hold, in all, for the log to keep them; a
// larger one is read again on every run rather than held in memory.
constexpr std::size_t kMostRecordedBytes = 1 << 20;

// Takes a depfile's prerequisites in its order and judges each against the
// object; the first cause is the reason, and no more are wanted after it.
// A missing prerequisite (a deleted or renamed header) is no missing file
// of the script, so nothing is reported.
class PrerequisiteJudge {
 public:
  PrerequisiteJudge(PrerequisiteTimes& prerequisites, const std::string& object_file,
                    const FileTime& object_time, const std::string& source_file)
      : prerequisites_(prerequisites), object_file_(object_file), object_time_(object_time),
        source_file_(source_file) {}

  // Whether it wants the next one.
  bool Judge(std::string_view prerequisite) {
    // The module's own source was judged against its object already.
    if (prerequisite == source_file_) return true;
    const std::string name(prerequisite);
    OrStop<FileTime> time = prerequisites_.Of(name);
    if (time.stopped()) {
      stop_ = time.stop();
    } else if (!time->Exists()) {
      reason_ = name + " does not exist.";
    } else if (IsNewer(*time, object_time_)) {
      reason_ = name + " is newer than " + object_file_ + ".";
    }
    return !stop_ && !reason_;
  }

  bool Decided() const { return stop_ || reason_; }
  OrStop<std::optional<std::string>> Decision() const {
    if (stop_) return *stop_;
    return reason_;
  }

 private:
  PrerequisiteTimes& prerequisites_;
  const std::string& object_file_;
  const FileTime& object_time_;
  const std::string& source_file_;
  MaybeStop stop_;
  std::optional<std::string> reason_;
};

}  // namespace

std::string DepfileName(const std::string& object_file) { return CutAtDot(object_file) + ".d"; }

OrStop<std::optional<std::string>> DepfileReason(Files& files, PrerequisiteTimes& prerequisites,
                                                 CommandLog& log, const std::string& object_file,
                                                 const FileTime& object_time,
                                                 const std::string& source_file) {
  const std::string depfile_name = DepfileName(object_file);
  const std::optional<std::string> unreadable = depfile_name + " cannot be read.";
  PrerequisiteJudge judge(prerequisites, object_file, object_time, source_file);

  const FileLookup lookup = files.FindEntry(depfile_name);
  if (lookup.result == FileLookup::Result::kFailed) {
    return LookupFailure(depfile_name, lookup.failure);
  }
  if (lookup.result == FileLookup::Result::kMissing) return std::optional<std::string>();
  // A depfile with the times it had when it was last read whole says what
  // it said then: a no-op run of many modules reads none of them.
  if (const DepfileRecord* record = log.Depfile(depfile_name);
      record != nullptr && record->stamp == lookup.stamp && record->fine_time == lookup.fine_time) {
    for (const std::string_view prerequisite : record->prerequisites) {
      if (!judge.Judge(prerequisite)) return judge.Decision();
    }
    if (record->outcome == DepfileOutcome::kUnparsable) return unreadable;
    return std::optional<std::string>();
  }

  // Read afresh; what it says is kept while it is small.
  std::vector<std::string> said;
  std::size_t said_bytes = 0;
  bool recordable = true;
  const PrerequisiteSink sink = [&](std::string_view prerequisite) {
    said_bytes += prerequisite.size();
    recordable = recordable && said_bytes <= kMostRecordedBytes;
    if (recordable) said.emplace_back(prerequisite);
    return judge.Judge(prerequisite);
  };
  DepfileParser parser(object_file);
  const FileRead read = files.ReadFile(
      depfile_name, [&](std::string_view piece) { return parser.Feed(piece, sink); });
  if (judge.Decided()) return judge.Decision();
  switch (read.status) {
    case FileRead::Status::kMissing:
    case FileRead::Status::kNotRegular:
      return std::optional<std::string>();
    case FileRead::Status::kUnreadable:
      return unreadable;
    case FileRead::Status::kLookupFailed:
      return LookupFailure(depfile_name, read.failure);
    case FileRead::Status::kRead:
      break;
  }
  const DepfileOutcome outcome = parser.Finish(sink);
  if (judge.Decided()) return judge.Decision();
  if (recordable) log.RecordDepfile(depfile_name, lookup.stamp, lookup.fine_time, outcome, said);
  if (outcome == DepfileOutcome::kUnparsable) return unreadable;
  return std::optional<std::string>();
}

}  // namespace velm
