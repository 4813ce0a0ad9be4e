#include "script/script.h"

#include "base/path_names.h"

namespace velm {

std::string DepfileName(const std::string& object_file) { return CutAtDot(object_file) + ".d"; }

void NameModuleProducts(const Script& script, bool short_form, SourceModule& module) {
  module.object_file = CutAtDot(module.source_file) + script.object_extension;
  module.depfile = DepfileName(module.object_file);
  module.compile_command =
      short_form ? script.compiler_line + " " + module.source_file + " " + module.options
                 : script.compiler_line + " " + module.source_file + ", " + module.object_file +
                       " " + module.options + ";";
}

}  // namespace velm
