#include "make/compile_database_file.h"

#include <vector>

#include "make/compile_database.h"
#include "platform/file_bytes.h"

namespace velm {

namespace {

constexpr const char* kDatabaseName = "compile_commands.json";

}  // namespace

MaybeStop UpdateCompileDatabase(const Script& script, const Options& options, Files& files) {
  std::vector<CompileDatabaseEntry> entries;
  entries.reserve(script.modules.size());
  for (const SourceModule& module : script.modules) {
    const std::string object_file = ObjectFileOf(script, module);
    entries.push_back({CompileCommandOf(script, module, options.short_compile_form),
                       module.source_file, object_file});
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
