#include "make/compile_database.h"

#include <cstddef>

#include "base/json_string.h"

namespace velm {

namespace {

void AppendMember(std::string& out, std::string_view key, std::string_view value, bool last) {
  out += "    \"";
  out += key;
  out += "\": ";
  AppendJsonString(out, value);
  out += last ? "\n" : ",\n";
}

}  // namespace

std::string CompileDatabaseText(std::string_view directory,
                                std::span<const CompileDatabaseEntry> modules) {
  if (modules.empty()) return "[]\n";
  // Room for the text without escapes, so the usual case allocates once:
  // the brackets, and each object's braces, keys, quotes, blanks and line ends.
  constexpr std::size_t kObjectOverhead = 88;
  std::size_t size = 4;
  for (const CompileDatabaseEntry& entry : modules) {
    size += kObjectOverhead + directory.size() + entry.command.size() + entry.source_file.size() +
            entry.object_file.size();
  }
  // Every object names the same directory: escaped once.
  std::string directory_member;
  AppendMember(directory_member, "directory", directory, false);

  std::string out;
  out.reserve(size);
  out += "[\n";
  for (std::size_t i = 0; i < modules.size(); ++i) {
    const CompileDatabaseEntry& entry = modules[i];
    out += "  {\n";
    out += directory_member;
    AppendMember(out, "command", entry.command, false);
    AppendMember(out, "file", entry.source_file, false);
    AppendMember(out, "output", entry.object_file, true);
    out += i + 1 < modules.size() ? "  },\n" : "  }\n";
  }
  out += "]\n";
  return out;
}

}  // namespace velm
