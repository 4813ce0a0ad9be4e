// velm_fake_driver RECORD ENDING ARGUMENT...: a compiler driver for
// velm-link's tests. It writes the arguments it was given to RECORD.argv
// and, with every "@FILE" expanded as the GNU driver expands it, to RECORD,
// each ended by a NUL byte, so that any name comes back byte for byte. Then
// it exits with the status ENDING gives, or, for ENDING "wait", stays until
// the process that started it has ended.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/gnu_response_file.h"

namespace {

void Record(const std::string& path, const std::vector<std::string>& arguments) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  for (const std::string& argument : arguments) file << argument << '\0';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 64;
  const std::string record = argv[1];
  const std::string ending = argv[2];
  const std::vector<std::string> arguments(argv + 3, argv + argc);
  Record(record + ".argv", arguments);
  // Written under another name and renamed, so that a test waiting for it
  // finds it whole.
  Record(record + ".part", velm::test_support::ExpandGnuResponseFiles(arguments));
  std::rename((record + ".part").c_str(), record.c_str());
  if (ending != "wait") return std::atoi(ending.c_str());
  const pid_t parent = getppid();
  while (getppid() == parent) usleep(10 * 1000);
  return 0;
}
