/*
 * Matches names against '*' and '?' patterns and compares them without regard to ASCII case, one
 * char at a time.
 */
#include "platform/wildcard_match.h"

#include <cstddef>

namespace velm {

namespace {

char FoldCase(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

}  // namespace

bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

bool WildcardMatches(std::string_view pattern, std::string_view name) {
  // Greedy matching that returns to the last '*' on a mismatch: linear in
  // practice and never exponential.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starAt = std::string_view::npos;
  std::size_t resumeAt = 0;
  while (n < name.size()) {
    // Tested before the literal comparison, so that a '*' in the name cannot use up the pattern's
    // star.
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' ||
                FoldCase(pattern[p]) == FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      // The last star takes one character more: with "a*bc" and "abbc", 'c' fails on the second
      // 'b', resumeAt goes from 1 to 2, and "bc" matches from there.
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace velm
