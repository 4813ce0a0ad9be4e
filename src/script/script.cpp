/*
 * Derives a module's object name, depfile name and compile command by joining strings. The order
 * matters: the depfile name is cut from the object name, and the long command form contains the
 * object name.
 */
#include "script/script.h"

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "base/path_names.h"

namespace velm {

namespace {

// The parts end to end, in one allocation.
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  std::string joined;
  joined.reserve(size);
  for (const std::string_view part : parts) joined += part;
  return joined;
}

}  // namespace

std::string DepfileName(const std::string& object_file) {
  return Joined({WithoutExtension(object_file), ".d"});
}

void NameModuleProducts(const Script& script, bool short_form, SourceModule& module) {
  // The object extension must be final by now, since the joined names are stored and don't follow
  // a later change.
  module.object_file = Joined({WithoutExtension(module.source_file), script.object_extension});
  module.depfile = DepfileName(module.object_file);
  module.compile_command =
      short_form ? Joined({script.compiler_line, " ", module.source_file, " ", module.options})
                 : Joined({script.compiler_line, " ", module.source_file, ", ", module.object_file,
                           " ", module.options, ";"});
}

}  // namespace velm
