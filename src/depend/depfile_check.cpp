#include "depend/depfile_check.h"

#include "depend/depfile_parser.h"
#include "depend/stamp_lookup.h"
#include "platform/path_names.h"

namespace velm {

std::string DepfileName(const std::string& object_file) {
  return CutAtDot(object_file) + ".d";
}

OrStop<std::optional<std::string>> DepfileReason(Files& files, PrerequisiteTimes& prerequisites,
                                                  const std::string& object_file,
                                                  const FileTime& object_time,
                                                  const std::string& source_file) {
  const std::string depfile_name = DepfileName(object_file);
  // The first cause in the file's order is the reason, and the file is read
  // no further; a missing prerequisite (a deleted or renamed header) is no
  // missing file of the script, so nothing is reported.
  std::optional<std::string> reason;
  MaybeStop stop;
  const PrerequisiteSink judge = [&](std::string_view prerequisite) {
    if (prerequisite == source_file) return true;
    const std::string name(prerequisite);
    OrStop<FileTime> time = prerequisites.Of(name);
    if (time.stopped()) {
      stop = time.stop();
    } else if (!time->Exists()) {
      reason = name + " does not exist.";
    } else if (IsNewer(*time, object_time)) {
      reason = name + " is newer than " + object_file + ".";
    }
    return !stop && !reason;
  };
  DepfileParser parser(object_file);
  const FileRead read = files.ReadFile(
      depfile_name, [&](std::string_view piece) { return parser.Feed(piece, judge); });
  if (stop) return *stop;
  if (reason) return reason;

  const std::optional<std::string> unreadable = depfile_name + " cannot be read.";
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
  const DepfileOutcome outcome = parser.Finish(judge);
  if (stop) return *stop;
  if (reason) return reason;
  if (outcome == DepfileOutcome::kUnparsable) return unreadable;
  return std::optional<std::string>();
}

}  // namespace velm
