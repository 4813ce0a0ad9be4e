#pragma once

#include <string>

#include "depend/command_log.h"
#include "platform/files.h"

namespace velm {

// The commands of .velm_log in the current directory, as this run found
// them and as it leaves them: read once, written once at the end of the
// run, and then only when its bytes change.
class RememberedCommands {
 public:
  // A log that cannot be read or parsed, or is of another version, counts
  // as absent.
  static RememberedCommands Read(Files& files);

  CommandLog& log() { return log_; }

  // Puts the log in place when it changed.
  FileWrite Write(Files& files) const;

 private:
  std::string read_;
  CommandLog log_;
};

// The text of the line that says the log could not be written, before the
// reason.
inline constexpr const char* kLogUnwritable = "Error:  Cannot write .velm_log: ";

}  // namespace velm
