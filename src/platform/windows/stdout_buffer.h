#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace velm {

// Standard output, collected so that a run makes few write calls; a piece
// handed to Append is never split between two writes. To a console the
// text goes as UTF-16 (velm's texts are UTF-8), anywhere else as the bytes
// they are: no line end is translated, velm writes its own CR LF.
class StdoutBuffer {
 public:
  StdoutBuffer(HANDLE handle, bool console) : handle_(handle), console_(console) {}
  ~StdoutBuffer() { Flush(); }
  StdoutBuffer(const StdoutBuffer&) = delete;
  StdoutBuffer& operator=(const StdoutBuffer&) = delete;

  void Append(std::string_view bytes);
  // Writes everything collected; a failed write drops the rest, as plain
  // output failures are not reported.
  void Flush();

 private:
  HANDLE handle_;
  bool console_;
  std::string pending_;
};

}  // namespace velm
