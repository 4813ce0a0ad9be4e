#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/parts/standard_output.h"

namespace velm {

// Standard output, collected so that a run makes few write calls. A piece
// handed to Append is never split between two writes, so an escape sequence
// reaches the terminal whole and in order with the plain text around it.
class StdoutBuffer {
 public:
  StdoutBuffer() = default;
  ~StdoutBuffer() { Flush(); }
  StdoutBuffer(const StdoutBuffer&) = delete;
  StdoutBuffer& operator=(const StdoutBuffer&) = delete;

  void Append(std::string_view bytes);
  // Writes everything collected.
  void Flush();
  // Why the first write that failed failed; none when none did.
  const std::optional<std::string>& Failure() const { return out_.Failure(); }

 private:
  StandardOutput out_;
  std::string pending_;
};

}  // namespace velm
