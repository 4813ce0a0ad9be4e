#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velm {

// The linker's response file: written by velm, read by velm-link.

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

// What a response file asks the linker for, as a reader finds it: the names
// exactly as written, the link options as words.
struct LinkRequest {
  std::vector<std::string> objects;
  std::string run_file;
  std::vector<std::string> link_options;  // in the order written
  std::string map_file;                   // empty: no map file
  std::vector<std::string> libraries;
};

struct ParsedResponse {
  LinkRequest request;
  std::string error;  // empty when the file was understood
};

// Reads a response file in the layout ResponseFileText writes: the object
// list, the run-file line (the run file, then the link options), the
// map-file line and the library list. Lines end with CR LF or LF; a "+" at
// the end of a line continues a list; a ";" at the end of a line ends the
// input. The object list may be left out altogether (none is written when
// there are no objects): the run-file line is the one before the map-file
// line, and the map-file line is the one that ends with ";", or, without a
// ";", the one before the library list. What the options mean is the
// linker's to judge.
ParsedResponse ParseResponseFile(std::string_view bytes);

}  // namespace velm
