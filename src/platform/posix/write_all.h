#pragma once

#include <string_view>

namespace velm {

// Writes every byte, going on after an interrupted write. 0 when all went;
// else the error number of the write that failed, EIO for one that wrote
// nothing and told no error (the loop would never end).
int WriteAll(int fd, std::string_view bytes);

}  // namespace velm
