#pragma once

// Response files ("@FILE") read back as the GNU compiler driver reads them,
// for the tests of the files velm-link writes: white space (blank, tab,
// line feed, vertical tab, form feed, carriage return) separates arguments
// outside quotes, single and double quotes group, a backslash escapes. How
// far a backslash reaches differs between the readers' versions: the
// classic one lets it escape any character, in quotes too; a newer,
// shell-like one takes it literally in single quotes and, in double quotes,
// only before \ " $ ` and a line feed. A file velm-link writes must read the
// same either way.

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace velm::test_support {

enum class BackslashRule { kClassic, kShellLike };

inline bool IsGnuSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline std::vector<std::string> SplitGnuResponseText(std::string_view text, BackslashRule rule) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && IsGnuSpace(text[i])) ++i;
    if (i == text.size()) return arguments;
    std::string argument;
    bool single = false;
    bool double_quoted = false;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (!single && !double_quoted && IsGnuSpace(c)) break;
      const bool escapes =
          c == '\\' && i + 1 < text.size() &&
          (rule == BackslashRule::kClassic ||
           (!single && (!double_quoted ||
                        std::string_view("\\\"$`\n").find(text[i + 1]) != std::string_view::npos)));
      if (escapes) {
        argument += text[++i];
      } else if (single) {
        if (c == '\'') {
          single = false;
        } else {
          argument += c;
        }
      } else if (double_quoted) {
        if (c == '"') {
          double_quoted = false;
        } else {
          argument += c;
        }
      } else if (c == '\'') {
        single = true;
      } else if (c == '"') {
        double_quoted = true;
      } else {
        argument += c;
      }
    }
    arguments.push_back(std::move(argument));
  }
}

// The arguments with every "@FILE" whose file can be read replaced by the
// arguments it holds, read the classic way, and those expanded in turn; an
// "@FILE" that cannot be read stays as it is, as the driver leaves it.
// NOLINTNEXTLINE(misc-no-recursion): a response file may name others, to a depth of 16.
inline std::vector<std::string> ExpandGnuResponseFiles(const std::vector<std::string>& argv,
                                                       int depth = 0) {
  std::vector<std::string> expanded;
  for (const std::string& argument : argv) {
    std::ifstream file;
    if (argument.size() > 1 && argument.front() == '@' && depth < 16) {
      file.open(argument.substr(1), std::ios::binary);
    }
    if (!file.is_open()) {
      expanded.push_back(argument);
      continue;
    }
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    for (std::string& inner :
         ExpandGnuResponseFiles(SplitGnuResponseText(text, BackslashRule::kClassic), depth + 1)) {
      expanded.push_back(std::move(inner));
    }
  }
  return expanded;
}

}  // namespace velm::test_support
