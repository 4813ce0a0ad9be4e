#pragma once

#include <string>
#include <unordered_map>

#include "core/file_time.h"
#include "core/stop.h"
#include "platform/files.h"

namespace velm {

// The time of every name a depfile lists, looked up once per run however
// many depfiles name it: compiles write objects and depfiles, not the
// headers they read.
class PrerequisiteTimes {
 public:
  explicit PrerequisiteTimes(Files& files) : files_(files) {}

  OrStop<FileTime> Of(const std::string& name);

 private:
  Files& files_;
  std::unordered_map<std::string, FileTime> known_;
};

}  // namespace velm
