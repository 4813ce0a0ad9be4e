/*
 * Builds the text of the compile database from the script's modules and compares it with the bytes
 * on disk. The file is replaced only when the two differ.
 */
#include "make/compile_database_file.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "make/compile_database.h"

namespace velm {

namespace {

constexpr const char* kDatabaseName = "compile_commands.json";

// The bytes of the database as it stands, read whole; none when it is
// missing or cannot be read.
std::optional<std::string> ReadWholeFile(Files& files, const std::string& name) {
  std::string bytes;
  const FileRead read = files.ReadFile(name, [&bytes](std::string_view piece) {
    bytes.append(piece);
    return true;
  });
  // Pieces gathered before a read failed are dropped here, so a partial text is never taken for
  // the database.
  if (read.status != FileRead::Status::kRead) return std::nullopt;
  return bytes;
}

}  // namespace

MaybeStop UpdateCompileDatabase(const Script& script, Files& files) {
  std::vector<CompileDatabaseEntry> entries;
  entries.reserve(script.modules.size());
  for (const SourceModule& module : script.modules) {
    entries.push_back({module.compile_command, module.source_file, module.object_file});
  }
  const std::string text = CompileDatabaseText(files.CurrentDirectory(), entries);
  // An empty optional equals no string, so a missing or unreadable database counts as changed and
  // is written.
  if (ReadWholeFile(files, kDatabaseName) == text) return std::nullopt;
  if (const FileWrite written =
          files.WriteFileAtomically(kDatabaseName, text, Files::LinkAtName::kFollowed);
      !written.ok()) {
    return Stop::Fatal(std::string("Cannot write ") + kDatabaseName + ": " + *written.failure);
  }
  return std::nullopt;
}

}  // namespace velm
