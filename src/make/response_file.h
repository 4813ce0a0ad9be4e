#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velm {

// The name of the linker's response file, in the current directory.
inline constexpr std::string_view kResponseFileName = "VELM.RSP";

// What the response file hands the linker, one answer after the other.
struct ResponseFile {
  // The modules' objects and the object entries, in script order.
  std::vector<std::string> objects;
  std::string run_file;
  std::string link_options;  // as the linker line gives them
  std::string map_file;      // empty: none
  std::vector<std::string> libraries;
};

// The file's bytes, lines ended by CR LF: the objects, "+" behind all but
// the last; the run file, a blank and the link options; the map file, with
// ";" behind it when there are no libraries; the libraries, "+" behind all
// but the last.
std::string ResponseFileText(const ResponseFile& response);

}  // namespace velm
