#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "depend/command_log.h"
#include "script/script.h"

namespace velm {

// The names the decisions of the modules look up, handed to the system
// ahead of the lookups a chunk at a time, in script order: each module's
// object and, when asked for, its depfile, unless the module's record says
// its last compile wrote none.
class ProductLookAhead {
 public:
  ProductLookAhead(const CommandLog& log, bool depfiles) : log_(log), depfiles_(depfiles) {}

  // The names of the modules from the first not handed yet on, at most
  // room of them; those modules count as handed.
  std::vector<std::string_view> Next(const std::vector<SourceModule>& modules, std::size_t room);
  // The first module whose names have not been handed.
  std::size_t next_module() const { return next_module_; }

 private:
  const CommandLog& log_;
  bool depfiles_;
  std::size_t next_module_ = 0;
  // Where the log's next record is expected.
  std::size_t record_cursor_ = 0;
};

}  // namespace velm
