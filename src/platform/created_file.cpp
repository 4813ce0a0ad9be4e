#include "platform/created_file.h"

#include <utility>

namespace velm {

std::unique_ptr<CreatedFile> CreatedFile::Create(Files& files, std::string name) {
  if (!files.CreateOutputFile(name)) return nullptr;
  return std::unique_ptr<CreatedFile>(new CreatedFile(files, std::move(name)));
}

CreatedFile::~CreatedFile() {
  Close();
  files_.RemoveOutputFile(name_);
}

bool CreatedFile::Close() {
  if (!open_) return true;
  open_ = false;
  return files_.CloseOutputFile();
}

}  // namespace velm
