#include "driver/command_log_file.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velm {

namespace {

constexpr const char* kLogName = ".velm_log";

}  // namespace

CommandLog ReadCommandLog(Files& files) {
  std::optional<OwnFileBytes> bytes = files.ReadOwnFile(kLogName, kCommandLogVersionLine);
  if (!bytes) return CommandLog();
  return ParseCommandLog(std::move(*bytes));
}

FileWrite WriteCommandLog(Files& files, const CommandLog& log, const Script& script) {
  std::vector<std::string_view> objects;
  objects.reserve(script.modules.size());
  for (const SourceModule& module : script.modules) objects.push_back(module.object_file);
  if (log.WasParsed() && !log.Changed() && log.KeepsOrderOf(objects)) return {};
  const std::string bytes = SerializeCommandLog(log, objects);
  if (bytes == log.ParsedBytes()) return {};
  return files.WriteFileAtomically(kLogName, bytes, Files::LinkAtName::kRefused);
}

}  // namespace velm
