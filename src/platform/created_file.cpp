/*
 * Ties the output file to an object's lifetime: an object exists only after the creation
 * succeeded.
 */
#include "platform/created_file.h"

#include <utility>

namespace velm {

CreatedFile::Creation CreatedFile::Create(Files& files, std::string name) {
  if (FileWrite created = files.CreateOutputFile(name); !created.ok()) {
    return {nullptr, std::move(created)};
  }
  return {std::unique_ptr<CreatedFile>(new CreatedFile(files, std::move(name))), {}};
}

CreatedFile::~CreatedFile() {
  // Does nothing after an earlier Close; a failure here is dropped.
  Close();
  files_.RemoveOutputFile(name_);
}

FileWrite CreatedFile::Close() {
  if (!open_) return {};
  open_ = false;
  return files_.CloseOutputFile();
}

}  // namespace velm
