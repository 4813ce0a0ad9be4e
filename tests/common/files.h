#pragma once

// Files as the tests make and inspect them: exact bytes, exact times, and
// whether an entry is there at all. A helper that cannot do its work throws,
// so a test never goes on with a file that is not what it wrote.

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velm::test_support {

// An existing directory is left as it is.
void MakeDirectory(const std::string& path);
// Creates or empties the file and writes the bytes.
void WriteFile(const std::string& path, std::string_view bytes);
// The same, runnable: a script velm can run by its name.
void WriteExecutable(const std::string& path, std::string_view bytes);
// None when there is no regular file of that name.
std::optional<std::string> ReadFile(const std::string& path);
// The lines of a file without their line feeds; none when it is missing.
std::vector<std::string> ReadLines(const std::string& path);
// Does not follow a symbolic link: a dangling link exists.
bool EntryExists(const std::string& path);
// Sets the modification (and access) time of the entry itself, whole
// seconds; a symbolic link is not followed.
void SetModificationTime(const std::string& path, std::time_t when);

}  // namespace velm::test_support
