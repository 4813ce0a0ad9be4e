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
  // The file, or none and why it could not be created (see
  // Files::CreateOutputFile).
  struct Creation {
    std::unique_ptr<CreatedFile> file;
    FileWrite failure;
  };
  static Creation Create(Files& files, std::string name);
  ~CreatedFile();
  CreatedFile(const CreatedFile&) = delete;
  CreatedFile& operator=(const CreatedFile&) = delete;

  FileWrite Write(std::string_view bytes) { return files_.WriteOutput(bytes); }
  // A failure of the close, or of a write held back until it.
  FileWrite Close();

 private:
  CreatedFile(Files& files, std::string name) : files_(files), name_(std::move(name)) {}

  Files& files_;
  std::string name_;
  bool open_ = true;
};

}  // namespace velm
