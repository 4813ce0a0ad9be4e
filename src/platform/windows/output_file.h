#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/windows/file_identity.h"

namespace velm {

// The one output file velm writes, the response file. It is only ever a
// regular file of a single name, reached through no symbolic link or
// junction, so a link planted under its name cannot make velm write or empty
// another file. While it is written nobody else may open it; from then until
// it is deleted velm keeps it open for reading, which lets the linker read it
// but keeps another run from opening it to write: that is the lock that
// keeps two runs in one directory from sharing, splicing or deleting each
// other's file. There is one output file per process, and the console event
// handler deletes it (RemoveOutputOnConsoleEvent) from a thread of its own.
class OutputFile {
 public:
  OutputFile() = default;
  // No path leaves the file behind.
  ~OutputFile() { Discard(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the file or empties an existing regular one. False, leaving the
  // entry alone, when it is a link, not a regular file, has a second name,
  // is open in another run, or is the file `input`; false also when it cannot
  // be created or emptied.
  bool Create(const std::string& path, const std::optional<FileIdentity>& input);
  // Writes all bytes; false on any failure or when the file is not open for
  // writing.
  bool Write(std::string_view bytes);
  // Ends the writing; the lock stays. True when nothing was being written or
  // the close succeeded and the lock was kept.
  bool Close();
  // Removes the file, only when the name is the one created and still is
  // that file: velm deletes nothing it did not create.
  void Delete(const std::string& path);
  // Removes the created file, if any.
  void Discard();
};

// Deletes the output file if one exists: the console is being closed, or
// Ctrl-C ends velm.
void RemoveOutputOnConsoleEvent();

}  // namespace velm
