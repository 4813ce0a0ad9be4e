// Feeds arbitrary bytes to the command log's parser: as a whole file, and
// as the body of a file with the version line before it and a checksum
// that matches behind it (a file only velm's writer would seal, but for
// what is wrong inside), so that the fuzzer reaches past the checksum.
// Besides the sanitizers it checks what must hold for every input that is
// taken: every name and prerequisite number it gives is in range, and the
// log written back parses to the same records and writes the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "depend/command_log.h"
#include "depend/log_encoding.h"

namespace {

using velm::CommandLog;

void Require(bool holds) {
  if (!holds) std::abort();
}

void Check(const CommandLog& log) {
  std::vector<std::string_view> objects;
  for (const velm::CompileRecord& record : log.Compiles()) {
    Require(record.object < log.NameCount());
    objects.push_back(log.Name(record.object));
    record.depfile.prerequisites.ForEach([&](velm::NameNumber number) {
      Require(number < log.NameCount());
      return true;
    });
  }
  for (const velm::LinkRecord& link : log.Links()) Require(link.executable < log.NameCount());
  const std::string written = velm::SerializeCommandLog(log, objects);
  const CommandLog reread = velm::ParseCommandLog(written);
  Require(reread == log);
  Require(velm::SerializeCommandLog(reread, objects) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Check(velm::ParseCommandLog(bytes));

  std::string sealed(velm::kCommandLogVersionLine);
  sealed += bytes;
  velm::AppendFixed64(sealed, velm::LogHash(sealed));
  Check(velm::ParseCommandLog(sealed));
  return 0;
}
