#include "script/script.h"

#include "platform/path_names.h"

namespace velm {

std::string ObjectFileOf(const Script& script, const SourceModule& module) {
  return CutAtDot(module.source_file) + script.object_extension;
}

}  // namespace velm
