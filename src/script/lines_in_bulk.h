#pragma once

#include <cstddef>
#include <string_view>

namespace velm {

// Whole lines that the search for the script's opening line may pass over
// at once, counted without delivering them one by one: program text ahead
// of the script can run to many megabytes, and finding each line's end and
// searching it alone costs several times more than reading the file.
struct PassableLines {
  // From the first byte to the first byte of the line after the last one
  // passed; 0 when none can be.
  std::size_t bytes = 0;
  int lines = 0;
};

// The lines at the start of bytes, which must be the first byte of a line,
// that are certain to read by the line rules as lines that end with a line
// feed (alone, or after a carriage return that it follows), hold no Ctrl-Z
// and do not hold key, letter case of a to z ignored. Only there can a line
// be known without its pieces: the first carriage return or line feed ends
// it wherever its pieces are cut. Where anything else stands (a Ctrl-Z, a
// carriage return not followed by a line feed, a place where key may begin,
// or the end of bytes near), the lines before the last line feed ahead of it
// are passed, and the rest is left to be read line by line. key must not be
// empty.
PassableLines LinesWithoutKey(std::string_view bytes, std::string_view key);

}  // namespace velm
