#pragma once

// Files and times for the tests of the Windows platform,
// on the real file system (under Wine in CI).

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace velm::windows_tests {

// A fresh folder under the system's temporary folder, removed with
// everything in it when the object goes. Paths are UTF-8 with backslashes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string Path(std::string_view relative) const;

 private:
  std::string path_;
};

void WriteFile(const std::string& path, std::string_view bytes);
// None when there is no file of that name.
std::optional<std::string> ReadFile(const std::string& path);
void MakeFolder(const std::string& path);
bool EntryExists(const std::string& path);

// A moment in UTC; the tests run with local time UTC (TZ=UTC under Wine).
FILETIME FileTimeOf(int year, int month, int day, int hour, int minute, int second,
                    int milliseconds = 0);
void SetLastWriteTime(const std::string& path, const FILETIME& when);

// The test helper program, built next to the test program.
std::string HelperProgram();

}  // namespace velm::windows_tests
