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
  std::string bytes;
  const FileRead read = files.ReadFile(depfile_name, [&bytes](std::string_view piece) {
    bytes.append(piece);
    return true;
  });
  switch (read.status) {
    case FileRead::Status::kMissing:
    case FileRead::Status::kNotRegular:
      return std::optional<std::string>();
    case FileRead::Status::kUnreadable:
      return std::optional<std::string>(depfile_name + " cannot be read.");
    case FileRead::Status::kLookupFailed:
      return LookupFailure(depfile_name, read.failure);
    case FileRead::Status::kRead:
      break;
  }

  const Depfile depfile = ParseDepfile(bytes, object_file);
  if (depfile.kind == Depfile::Kind::kNotOurs) return std::optional<std::string>();
  // The first cause in the file's order is the reason; a missing
  // prerequisite (a deleted or renamed header) is no missing file of the
  // script, so nothing is reported.
  for (const std::string& prerequisite : depfile.prerequisites) {
    if (prerequisite == source_file) continue;
    OrStop<FileTime> time = prerequisites.Of(prerequisite);
    if (time.stopped()) return time.stop();
    if (!time->Exists()) return std::optional<std::string>(prerequisite + " does not exist.");
    if (IsNewer(*time, object_time)) {
      return std::optional<std::string>(prerequisite + " is newer than " + object_file + ".");
    }
  }
  if (depfile.kind == Depfile::Kind::kUnparsable) {
    return std::optional<std::string>(depfile_name + " cannot be read.");
  }
  return std::optional<std::string>();
}

}  // namespace velm
