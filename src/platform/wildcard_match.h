#pragma once

#include <string_view>

namespace velm {

bool HasWildcard(std::string_view name);

// '*' matches any run of characters (dots included), '?' exactly one; the
// letters A to Z match without regard to case.
bool WildcardMatches(std::string_view pattern, std::string_view name);

// Equal without regard to the case of A to Z.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace velm
