#include "depend/remembered_commands.h"

#include "platform/file_bytes.h"

namespace velm {

namespace {

constexpr const char* kLogName = ".velm_log";

}  // namespace

RememberedCommands RememberedCommands::Read(Files& files) {
  RememberedCommands remembered;
  if (std::optional<std::string> bytes = ReadWholeFile(files, kLogName)) {
    remembered.read_ = std::move(*bytes);
    remembered.log_ = ParseCommandLog(remembered.read_);
  }
  return remembered;
}

FileWrite RememberedCommands::Write(Files& files) const {
  const std::string bytes = SerializeCommandLog(log_);
  if (bytes == read_) return {};
  return files.WriteFileAtomically(kLogName, bytes, Files::LinkAtName::kRefused);
}

}  // namespace velm
