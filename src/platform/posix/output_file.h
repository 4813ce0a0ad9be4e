#pragma once

#include <string>
#include <string_view>

namespace velm {

// The one output file velm writes. It is created without following a
// symbolic link and only ever as a regular file of a single link, so a link
// planted under its name cannot make velm write or empty another file.
// While it exists, a signal that ends velm deletes it (ArmOutputCleanup).
class OutputFile {
 public:
  OutputFile() = default;
  // No path leaves the file behind.
  ~OutputFile() { Discard(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the file or empties an existing regular one. False, leaving the
  // entry alone, when it is a symbolic link, not a regular file, or has a
  // second hard link; false also when it cannot be created or emptied.
  bool Create(const std::string& path);
  // Writes all bytes; false on any failure or when no file is open.
  bool Write(std::string_view bytes);
  // True when nothing was open or the close succeeded.
  bool Close();
  // Removes the file, only when the name is the one created and still is
  // that file: velm deletes nothing it did not create.
  void Delete(const std::string& path);
  // Closes and removes the created file, if any.
  void Discard();

 private:
  int fd_ = -1;
};

}  // namespace velm
