#pragma once

#include <memory>

#include "platform/commands.h"

namespace velm {

// The files a command writes (CommandOutputs) as they stood before it
// started, so that a partial one can be told and deleted when the command
// does not succeed.
class WrittenFiles {
 public:
  // Notes how each file stands now: whether it is there, its identity, its
  // size and its modification time.
  explicit WrittenFiles(const CommandOutputs& outputs);
  ~WrittenFiles();
  WrittenFiles(const WrittenFiles&) = delete;
  WrittenFiles& operator=(const WrittenFiles&) = delete;

  // When the first file is no longer as it was, deletes every one of them
  // (the object and the depfile beside it). POSIX: async-signal-safe, for
  // the signal that ends velm with its commands; it allocates nothing.
  void RemoveIfChanged() const;

 private:
  struct Noted;
  std::unique_ptr<Noted> noted_;
};

}  // namespace velm
