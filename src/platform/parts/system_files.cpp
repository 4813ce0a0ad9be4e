#include "platform/parts/system_files.h"

#include <utility>

#include "platform/parts/file_replacement.h"

namespace velm {

// The files velm itself writes, the same on every system. Each change to
// the disk first tells the lookups that what they keep may be stale: the
// new entry must not be missing from a listing kept from before.

FileWrite SystemFiles::CreateOutputFile(const std::string& name) {
  FilesChanged();
  return output_.Create(name, input_identity_);
}

FileWrite SystemFiles::WriteOutput(std::string_view bytes) { return output_.Write(bytes); }

FileWrite SystemFiles::CloseOutputFile() { return output_.Close(); }

void SystemFiles::RemoveOutputFile(const std::string& name) {
  FilesChanged();
  output_.Delete(name);
}

FileWrite SystemFiles::WriteOutputAndRemove(const std::string& name, std::string_view bytes) {
  FilesChanged();
  return output_.WriteAndRemove(name, bytes, input_identity_);
}

FileWrite SystemFiles::WriteFileAtomically(const std::string& name, std::string_view bytes,
                                           LinkAtName link) {
  FilesChanged();
  return ReplaceFileAtomically(name, bytes, link);
}

Files::FolderLockAnswer SystemFiles::LockFolder(int wait_ms) {
  if (before_wait_) before_wait_();
  return folder_lock_.Take(wait_ms);
}

void SystemFiles::DiscardOutput() { output_.Discard(); }

}  // namespace velm
