#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velm {

// Standard output, written at once as the bytes stand: no line end is
// translated, velm writes its own CR LF. To a Windows console the bytes go
// as the UTF-16 of their UTF-8. A failed write drops the rest; the run goes
// on, and the first failure is kept for its end.
class StandardOutput {
 public:
  void Write(std::string_view bytes);
  // Why the first write that failed failed, as the system says it; none
  // when every one succeeded, or when the reader of a pipe went away (as
  // `velm | head` does on purpose).
  const std::optional<std::string>& Failure() const { return failure_; }

 private:
  std::optional<std::string> failure_;
};

// Writes the bytes to standard error now, as they stand.
void WriteStandardError(std::string_view bytes);

}  // namespace velm
