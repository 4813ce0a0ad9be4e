#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velm {

// Writes the bytes to standard output now, as they stand: no line end is
// translated, velm writes its own CR LF. To a Windows console the bytes go
// as the UTF-16 of their UTF-8. A failed write drops the rest; the run goes
// on, and the first failure is kept for its end.
void WriteStandardOutput(std::string_view bytes);

// Why the first write to standard output that failed this run failed, as
// the system says it; none when every one succeeded, or when the reader of
// a pipe went away (as `velm | head` does on purpose).
std::optional<std::string> StandardOutputFailure();

// Writes the bytes to standard error now, as they stand.
void WriteStandardError(std::string_view bytes);

}  // namespace velm
