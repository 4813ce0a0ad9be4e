#include "depend/product_look_ahead.h"

namespace velm {

std::vector<std::string_view> ProductLookAhead::Next(const std::vector<SourceModule>& modules,
                                                     std::size_t room) {
  std::vector<std::string_view> names;
  const std::size_t per_module = depfiles_ ? 2 : 1;
  names.reserve(std::min(room, (modules.size() - next_module_) * per_module));
  for (; next_module_ < modules.size() && names.size() + per_module <= room; ++next_module_) {
    const SourceModule& module = modules[next_module_];
    names.push_back(module.object_file);
    if (!depfiles_) continue;
    const CompileRecord* record = log_.FindCompile(module.object_file, record_cursor_);
    if (record == nullptr || record->depfile.kind != DepfileKind::kNone) {
      names.push_back(module.depfile);
    }
  }
  return names;
}

}  // namespace velm
