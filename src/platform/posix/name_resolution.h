#pragma once

#include <string>
#include <vector>

#include "platform/posix/directory_listings.h"

namespace velm {

// The paths a name may stand for, in the order they are to be tried: the
// name as given, then the path found component by component without regard
// to the letter case of A to Z (an exact match wins, then the first match in
// byte order, with no backtracking when that one leads nowhere). A last
// component with '*' or '?' gives every matching entry, in byte order; '.'
// and '..' never match a pattern. Backslashes are ordinary characters.
// The directories searched are read through the listings, once each.
std::vector<std::string> CandidatePaths(const std::string& name,
                                        DirectoryListings& listings);

}  // namespace velm
