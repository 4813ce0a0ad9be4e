#include "script/script.h"

#include "base/path_names.h"

namespace velm {

std::string ObjectFileOf(const Script& script, const SourceModule& module) {
  return CutAtDot(module.source_file) + script.object_extension;
}

std::string CompileCommandOf(const Script& script, const SourceModule& module, bool short_form) {
  if (short_form) return script.compiler_line + " " + module.source_file + " " + module.options;
  return script.compiler_line + " " + module.source_file + ", " + ObjectFileOf(script, module) +
         " " + module.options + ";";
}

}  // namespace velm
