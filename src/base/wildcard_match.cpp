#include "base/wildcard_match.h"

#include <cstddef>

#include "base/ascii.h"

namespace velm {

bool HasWildcard(std::string_view name) {
  // By hand: find_first_of calls memchr for every byte, and every lookup
  // asks this.
  for (const char c : name) {
    if (c == '*' || c == '?') return true;
  }
  return false;
}

bool WildcardMatches(std::string_view pattern, std::string_view name) {
  // Greedy matching that returns to the last '*' on a mismatch: linear in
  // practice and never exponential.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star_at = std::string_view::npos;
  std::size_t resume_at = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star_at = p++;
      resume_at = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || UpperAscii(pattern[p]) == UpperAscii(name[n]))) {
      ++p;
      ++n;
    } else if (star_at != std::string_view::npos) {
      p = star_at + 1;
      n = ++resume_at;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace velm
