#pragma once

#include <string>
#include <string_view>

namespace velm {

// Standard output, collected so that a run makes few write calls. A piece
// handed to Append is never split between two writes, so an escape sequence
// reaches the terminal whole and in order with the plain text around it.
class StdoutBuffer {
 public:
  explicit StdoutBuffer(int fd) : fd_(fd) {}
  ~StdoutBuffer() { Flush(); }
  StdoutBuffer(const StdoutBuffer&) = delete;
  StdoutBuffer& operator=(const StdoutBuffer&) = delete;

  void Append(std::string_view bytes);
  // Writes everything collected; a failed write drops the rest, as plain
  // output failures are not reported.
  void Flush();

 private:
  int fd_;
  std::string pending_;
};

}  // namespace velm
