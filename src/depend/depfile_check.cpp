#include "depend/depfile_check.h"

#include "depend/depfile_parser.h"
#include "depend/file_time.h"
#include "depend/stamps.h"

namespace velm {

namespace {

const FileTime& PrerequisiteTime(MakeState& state, const std::string& name) {
  const auto known = state.PrerequisiteTimes.find(name);
  if (known != state.PrerequisiteTimes.end()) return known->second;
  return state.PrerequisiteTimes
      .emplace(name, TimeOfEntry(state.platform.FindEntry(name, kStampSearchMask)))
      .first->second;
}

}  // namespace

std::string DepfileName(const std::string& object_file) {
  const std::string::size_type slash = object_file.rfind('/');
  const std::string::size_type last_component = slash == std::string::npos ? 0 : slash + 1;
  const std::string::size_type dot = object_file.rfind('.');
  if (dot == std::string::npos || dot < last_component) return object_file + ".d";
  return object_file.substr(0, dot) + ".d";
}

void CheckDepfile(MakeState& state) {
  const std::string depfile_name = DepfileName(state.ObjectFile);
  const WholeFile file = state.platform.ReadWholeFile(depfile_name);
  switch (file.status) {
    case WholeFile::Status::kMissing:
    case WholeFile::Status::kNotRegular:
      return;
    case WholeFile::Status::kUnreadable:
      state.CompileReason = depfile_name + " cannot be read.";
      return;
    case WholeFile::Status::kRead:
      break;
  }

  const FileTime object{state.LastStamp, state.LastFineTime};
  // The first cause in the file's order is the reason; a missing
  // prerequisite (a deleted or renamed header) is no missing file of the
  // script, so nothing is reported.
  const PrerequisiteSink check = [&](std::string_view name) {
    const std::string prerequisite(name);
    // The module's own source has been judged against its object already,
    // from the lookup of its entry; under /E a missing one counts as old.
    if (prerequisite == state.SourceFile) return true;
    const FileTime& time = PrerequisiteTime(state, prerequisite);
    if (!time.fine_time) {
      state.CompileReason = prerequisite + " does not exist.";
      return false;
    }
    if (IsNewer(time, object)) {
      state.CompileReason = prerequisite + " is newer than " + state.ObjectFile + ".";
      return false;
    }
    return true;
  };
  DepfileParser parser(state.ObjectFile);
  parser.Feed(file.bytes, check);
  if (parser.Finish(check) == DepfileOutcome::kUnparsable) {
    state.CompileReason = depfile_name + " cannot be read.";
  }
}

}  // namespace velm
