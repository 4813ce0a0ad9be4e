#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/parts/file_identity.h"

namespace velm {

// The one output file velm writes, the response file. It is only ever a
// regular file of a single name, reached through no symbolic link (nor, on
// Windows, a junction), so a link planted under its name cannot make velm
// write or empty another file. From its creation to its deletion the run
// holds it so that a second run in the same folder finds it taken and
// leaves it alone (POSIX: an exclusive flock; Windows: no sharing while it
// is written, then a handle that lets others only read it). While it
// exists, whatever ends velm (a signal, a console event) deletes it.
class OutputFile {
 public:
  OutputFile();
  // No path leaves the file behind.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the file, or takes over and empties an existing regular one
  // that no run holds. Fails, leaving the entry alone, when it is a link,
  // not a regular file, has a second name, is held by another run, belongs
  // to another user, or is the file `input`; fails also when it cannot be
  // created, held or emptied.
  FileWrite Create(const std::string& path, std::optional<FileIdentity> input);
  // Fails when no file is open for writing or a write failed.
  FileWrite Write(std::string_view bytes);
  // Finishes the writing and closes the file for it; the file stays held
  // until it is deleted. Done when nothing was open or every write and the
  // close succeeded.
  FileWrite Close();
  // Removes the file, only when the name is the one created and still is
  // that file: velm deletes nothing it did not create. Then lets it go.
  void Delete(const std::string& path);
  // Removes the created file, if any, whether closed or not.
  void Discard();
  // Creates the file as Create does, writes the bytes and closes and
  // removes it again, before it returns: a file that nothing reads. Fails
  // as Create, Write and Close fail; no file is left either way.
  FileWrite WriteAndRemove(const std::string& path, std::string_view bytes,
                           std::optional<FileIdentity> input);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velm
