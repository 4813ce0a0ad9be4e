#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace velm {

// The output file (the response file) from its creation to its removal:
// written, closed, and removed when it goes, whichever way the stage that
// made it ends. Between them no one else writes the file: Files creates
// one output file at a time.
class CreatedFile {
 public:
  // None when the file cannot be created (see Files::CreateOutputFile).
  static std::unique_ptr<CreatedFile> Create(Files& files, std::string name);
  ~CreatedFile();
  CreatedFile(const CreatedFile&) = delete;
  CreatedFile& operator=(const CreatedFile&) = delete;

  bool Write(std::string_view bytes) { return files_.WriteOutput(bytes); }
  // False when the close, or a write held back until it, failed.
  bool Close();

 private:
  CreatedFile(Files& files, std::string name) : files_(files), name_(std::move(name)) {}

  Files& files_;
  std::string name_;
  bool open_ = true;
};

}  // namespace velm
