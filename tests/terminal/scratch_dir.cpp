#include "scratch_dir.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velm::terminal_tests {

void ScratchDir::Write(const std::string& name,
                       const std::string& contents) const {
  std::ofstream out(dir_.Path(name), std::ios::binary | std::ios::trunc);
  out << contents;
  if (!out.flush()) throw std::runtime_error("cannot write " + name);
}

void ScratchDir::WriteExecutable(const std::string& name,
                                 const std::string& contents) const {
  Write(name, contents);
  using std::filesystem::perms;
  std::filesystem::permissions(dir_.Path(name),
                               perms::owner_all | perms::group_read |
                                   perms::group_exec | perms::others_read |
                                   perms::others_exec);
}

bool ScratchDir::Exists(const std::string& name) const {
  return std::filesystem::exists(dir_.Path(name));
}

std::string ScratchDir::Read(const std::string& name) const {
  std::ifstream in(dir_.Path(name), std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

}  // namespace velm::terminal_tests
