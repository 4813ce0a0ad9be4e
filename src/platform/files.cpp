/*
 * Chains the four output-file calls into one default that a platform may override.
 */
#include "platform/files.h"

namespace velm {

FileWrite Files::WriteOutputAndRemove(const std::string& name, std::string_view bytes) {
  if (FileWrite created = CreateOutputFile(name); !created.ok()) return created;
  const FileWrite written = WriteOutput(bytes);
  const FileWrite closed = CloseOutputFile();
  RemoveOutputFile(name);
  // A failed write hides the close's result.
  return written.ok() ? closed : written;
}

}  // namespace velm
