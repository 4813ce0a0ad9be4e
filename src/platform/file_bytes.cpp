/*
 * Gathers the pieces of a file into one string, and drops what was gathered when the read fails
 * partway.
 */
#include "platform/file_bytes.h"

namespace velm {

std::optional<std::string> ReadWholeFile(Files& files, const std::string& name) {
  std::string bytes;
  const FileRead read = files.ReadFile(name, [&bytes](std::string_view piece) {
    bytes.append(piece);
    return true;
  });
  if (read.status != FileRead::Status::kRead) return std::nullopt;
  return bytes;
}

}  // namespace velm
