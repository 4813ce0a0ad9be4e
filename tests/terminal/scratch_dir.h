#pragma once

#include <string>

#include "common/temp_dir.h"

namespace velm::terminal_tests {

// A test's own directory with the file helpers the terminal tests use.
class ScratchDir {
 public:
  const std::string& path() const { return dir_.path(); }

  void Write(const std::string& name, const std::string& contents) const;
  // A shell script velm can run by its name, as a compiler or linker.
  void WriteExecutable(const std::string& name, const std::string& contents) const;
  bool Exists(const std::string& name) const;
  // The whole file; empty when it is missing.
  std::string Read(const std::string& name) const;

 private:
  test_support::TempDir dir_;
};

}  // namespace velm::terminal_tests
