#pragma once

#include <string>
#include <vector>

namespace velm {

// A command line that the C runtime splits back into exactly these
// arguments: each one that is empty or holds a blank, a tab or a quote is
// quoted, with backslashes doubled where they come before a quote.
std::wstring CommandLineOf(const std::vector<std::wstring>& arguments);

}  // namespace velm
