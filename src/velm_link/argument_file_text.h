#pragma once

#include <string>
#include <vector>

namespace velm::link {

// The arguments as the text of a response file that gcc and clang read when
// they are given "@FILE": one argument to a line. An argument that is empty
// or holds white space, a quote or a backslash stands in double quotes,
// with a backslash before each backslash and double quote in it; both
// compilers read that back byte for byte, whichever of their readers'
// versions (older ones let a backslash escape any character, newer ones
// only these two inside double quotes). Clang drops an empty argument;
// velm-link hands over none.
std::string ArgumentFileText(const std::vector<std::string>& arguments);

}  // namespace velm::link
