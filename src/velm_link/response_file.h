#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velm::link {

// What a response file asks the linker for; names exactly as written.
struct LinkRequest {
  std::vector<std::string> objects;
  std::string runFile;
  std::vector<std::string> options;  // the link options, in the order written
  std::string mapFile;               // empty: no map file
  std::vector<std::string> libraries;
};

struct ParsedResponse {
  LinkRequest request;
  std::string error;  // empty when the file was understood
};

// Reads the response file velm writes: the object list, the run-file line
// (the run file, then link options), the map-file line and the library list.
// Lines end with CR LF or LF; a "+" at the end of a line continues a list; a
// ";" at the end of a line ends the input. The object list may be left out
// altogether (velm writes none when it has no objects): the run-file line is
// the one before the map-file line, and the map-file line is the one that
// ends with ";", or, without a ";", the one before the library list.
ParsedResponse ParseResponseFile(std::string_view bytes);

}  // namespace velm::link
