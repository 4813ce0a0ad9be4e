/*
 * Resolves each name inside the test's temporary directory and passes the path on to the shared
 * file helpers.
 */
#include "scratch_dir.h"

#include "common/files.h"

namespace velm::terminal_tests {

void ScratchDir::Write(const std::string& name, const std::string& contents) const {
  test_support::WriteFile(dir_.Path(name), contents);
}

void ScratchDir::WriteExecutable(const std::string& name, const std::string& contents) const {
  test_support::WriteExecutable(dir_.Path(name), contents);
}

bool ScratchDir::Exists(const std::string& name) const {
  return test_support::EntryExists(dir_.Path(name));
}

std::string ScratchDir::Read(const std::string& name) const {
  // A missing file and an empty one read alike; Exists tells them apart.
  return test_support::ReadFile(dir_.Path(name)).value_or("");
}

}  // namespace velm::terminal_tests
