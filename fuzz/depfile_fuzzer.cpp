// Feeds arbitrary bytes to the depfile parser as the depfile of "obj.o".
// Besides the sanitizers it checks what must hold for every input: a file
// that is not ours gives no names, no name is empty, and the names of the
// object, written back the way the compilers write them, read back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "depend/depfile_parser.h"

namespace {

using velm::Depfile;

void Require(bool holds) {
  if (!holds) std::abort();
}

// One name escaped as GCC escapes it.
std::string Escaped(std::string_view name) {
  std::string escaped;
  for (const char c : name) {
    if (c == ' ' || c == '\t' || c == '#') escaped += '\\';
    if (c == '$') escaped += '$';
    escaped += c;
  }
  return escaped;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::string_view kObject = "obj.o";
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Depfile depfile = velm::ParseDepfile(bytes, kObject);

  if (depfile.kind == Depfile::Kind::kNotOurs) Require(depfile.prerequisites.empty());
  for (const std::string& name : depfile.prerequisites) Require(!name.empty());

  // Written back as one rule, every name ended by a continued line end,
  // right behind it: a name may end in a backslash or a carriage return.
  std::string written(kObject);
  written += ':';
  for (const std::string& name : depfile.prerequisites) written += " " + Escaped(name) + "\\\n";
  const Depfile reread = velm::ParseDepfile(written, kObject);
  Require(reread.kind == Depfile::Kind::kComplete);
  Require(reread.prerequisites == depfile.prerequisites);
  return 0;
}
