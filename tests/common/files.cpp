/*
 * Makes and inspects test files with POSIX calls and C++ streams. The helpers that change
 * something throw std::system_error through Fail, which takes the reason from errno; the reading
 * helpers answer a missing path with an empty result or false instead of throwing.
 */
#include "common/files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

namespace velm::test_support {

namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

void MakeDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) Fail("mkdir " + path);
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Pushes the buffered bytes out, so a full disk shows here; a file that failed to open ends here
  // too.
  if (!out.flush()) Fail("write " + path);
}

void WriteExecutable(const std::string& path, std::string_view bytes) {
  WriteFile(path, bytes);
  if (chmod(path.c_str(), 0755) != 0) Fail("chmod " + path);
}

std::optional<std::string> ReadFile(const std::string& path) {
  struct stat info {};
  // stat follows links, so a link to a regular file is read; a directory gives none.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  // Carriage returns stay: a line ended by CR LF keeps its CR.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool EntryExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

void SetModificationTime(const std::string& path, std::time_t when) {
  // Access time first, then modification time.
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    Fail("utimensat " + path);
  }
}

}  // namespace velm::test_support
