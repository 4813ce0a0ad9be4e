#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/file_identity.h"

namespace velm {

// The one output file velm writes. It is created without following a
// symbolic link and only ever as a regular file of a single link, so a link
// planted under its name cannot make velm write or empty another file.
// From its creation to its deletion the run holds an exclusive lock on it
// (flock), so that a second run in the same directory finds it taken and
// leaves it alone. While it exists, a signal that ends velm deletes it
// (ArmOutputCleanup).
class OutputFile {
 public:
  OutputFile() = default;
  // No path leaves the file behind.
  ~OutputFile() { Discard(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the file, or takes over and empties an existing regular one
  // that no run holds. False, leaving the entry alone, when it is a symbolic
  // link, not a regular file, has a second hard link, is locked by another
  // run, or is the file `input` names; false also when it cannot be created,
  // locked or emptied.
  bool Create(const std::string& path, std::optional<FileIdentity> input);
  // Keeps the bytes for the close; false when no file is open.
  bool Write(std::string_view bytes);
  // Writes what was kept, in one call, and closes the file; the lock stays
  // until the file is deleted. True when nothing was open or the write and
  // the close succeeded.
  bool Close();
  // Removes the file, only when the name is the one created and still is
  // that file: velm deletes nothing it did not create. Then lets the lock go.
  void Delete(const std::string& path);
  // Removes the created file, if any, whether closed or not.
  void Discard();

 private:
  enum class Opening { kLocked, kRefused, kNameMoved };

  // Opens the name and locks what it opened, changing nothing in the file;
  // on kLocked, fd_ is open, locked names the file and empty tells whether
  // it holds no bytes.
  Opening OpenLocked(const std::string& path, std::optional<FileIdentity> input,
                     FileIdentity& locked, bool& empty);
  bool WritePending();

  int fd_ = -1;       // for the writes, until Close
  int lockFd_ = -1;   // holds the lock until the file is deleted
  bool armed_ = false;  // the cleanup stands for this file
  std::string pending_;
};

}  // namespace velm
