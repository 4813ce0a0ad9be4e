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
// failure is set to the error of a directory the fallback had to read and
// could not for another reason than that it is not there or may not be
// read (out of descriptors, say): then the name cannot be told missing.
std::vector<std::string> CandidatePaths(const std::string& name, DirectoryListings& listings,
                                        int& failure);

// Whether a lookup that failed with this error number found no entry, as
// opposed to not being able to tell.
bool MeansMissing(int error);

}  // namespace velm
