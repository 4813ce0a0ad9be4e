#pragma once

#include <string_view>

namespace velm {

// Writes the bytes to standard output now, as they stand: no line end is
// translated, velm writes its own CR LF. To a Windows console the bytes go
// as the UTF-16 of their UTF-8. A failed write drops the rest, as failures
// of plain output are not reported.
void WriteStandardOutput(std::string_view bytes);

}  // namespace velm
