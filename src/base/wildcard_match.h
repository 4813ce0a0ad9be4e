#pragma once

#include <string_view>

namespace velm {

bool HasWildcard(std::string_view name);

// '*' matches any run of characters (dots included), '?' exactly one; the
// letters A to Z match without regard to case.
bool WildcardMatches(std::string_view pattern, std::string_view name);

}  // namespace velm
