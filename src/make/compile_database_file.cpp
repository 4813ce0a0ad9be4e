#include "make/compile_database_file.h"

#include <vector>

#include "make/compile_database.h"
#include "platform/file_bytes.h"

namespace velm {

namespace {

constexpr const char* kDatabaseName = "compile_commands.json";

}  // namespace

MaybeStop UpdateCompileDatabase(const Script& script, Files& files) {
  std::vector<CompileDatabaseEntry> entries;
  entries.reserve(script.modules.size());
  for (const SourceModule& module : script.modules) {
    entries.push_back({module.compile_command, module.source_file, module.object_file});
  }
  const std::string text = CompileDatabaseText(files.CurrentDirectory(), entries);
  if (ReadWholeFile(files, kDatabaseName) == text) return std::nullopt;
  if (const FileWrite written =
          files.WriteFileAtomically(kDatabaseName, text, Files::LinkAtName::kFollowed);
      !written.ok()) {
    return Stop::Fatal(std::string("Cannot write ") + kDatabaseName + ": " + *written.failure);
  }
  return std::nullopt;
}

}  // namespace velm
