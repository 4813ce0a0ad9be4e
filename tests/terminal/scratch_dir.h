#pragma once

#include <string>

namespace velm::terminal_tests {

// A fresh directory of one test, made with mkdtemp and removed with all it
// holds when the test ends, so runs never see each other's files.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }

  void Write(const std::string& name, const std::string& contents) const;
  // A shell script velm can run by its name, as a compiler or linker.
  void WriteExecutable(const std::string& name,
                       const std::string& contents) const;
  bool Exists(const std::string& name) const;
  // The whole file; empty when it is missing.
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace velm::terminal_tests
