#pragma once

#include <string>
#include <string_view>

namespace velm {

// The routines every reading step is made of. Positions count from 1, and
// 0 means absent; a position or count outside the text gives 0 or an empty
// text, never an error.

// Where pattern first stands in text at or after start (bytes compared
// exactly). An empty pattern stands at start, when start is in the text.
int FindText(std::string_view text, std::string_view pattern, int start = 1);
// count bytes from start on, no more than the text has; the rest of the
// text from start on without a count.
std::string ExtractText(std::string_view text, int start, int count);
std::string ExtractText(std::string_view text, int start);
// Where key stands in text once text is upper-cased, as FindText of the
// upper-cased copy from position 1 gives it, without making the copy.
int FindKeyword(std::string_view text, std::string_view key);
// The token from position up to the next delimiter, and position moved
// behind that delimiter; two delimiters in a row give an empty token.
std::string GetToken(std::string_view text, std::string_view delimiter, int& position);
// The next run of bytes other than the blank from position on, and position
// right behind the one blank that ends it (the length plus 2 when the word
// ends the text); an empty word when only blanks remain.
std::string NextWord(std::string_view text, int& position);

}  // namespace velm
