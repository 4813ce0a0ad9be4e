#pragma once

#include <string>
#include <string_view>

namespace velm {

/* Appends the text as a JSON string, in double quotes. '"' and '\' are
   escaped by a backslash, and the control bytes 0 to 31 and 127 as \u00xx
   in lower-case hex: DEL is valid JSON, but unseen in an editor. Valid
   UTF-8 is written as it is; every other byte above 127 (a stray
   continuation byte, a sequence cut short, an overlong form, a surrogate, a
   code point above U+10FFFF) is written as \u00xx, its Latin-1 reading, and
   reading resumes at the byte after it. So names and commands of any bytes
   give a file every JSON reader takes. */
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace velm
