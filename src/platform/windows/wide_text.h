#pragma once

#include <string>
#include <string_view>

namespace velm {

// Texts inside velm are bytes, read as UTF-8 where the system wants
// characters; Windows wants UTF-16. A byte that is not part of a valid UTF-8
// sequence becomes U+FFFD, and an unpaired surrogate does too on the way back.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace velm
