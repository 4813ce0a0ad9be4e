/*
 * Builds a log record from a fresh object lookup, then a depfile read.
 */
#include "depend/compile_record.h"

#include "core/entry_state.h"
#include "depend/depfile_check.h"

namespace velm {

std::optional<NewCompileRecord> RecordOfCompile(Files& files, const SourceModule& module) {
  const FileLookup object = files.FindEntry(module.object_file);
  // A missing object is no failure here and still gets a record.
  if (object.result == FileLookup::Result::kFailed) return std::nullopt;
  // A depfile that cannot be read comes back as kUnkept, so the record survives.
  return NewCompileRecord{module.object_file, module.compile_command, StateOfLookup(object),
                          ReadWrittenDepfile(files, module)};
}

}  // namespace velm
