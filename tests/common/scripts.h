#pragma once

// Make scripts as the suites write them: the lines from the opening line
// to "'end make", each comment line one role of the script, and the text
// of lines ended by CR LF.

#include <string>
#include <vector>

namespace velm::test_scripts {

// Each text followed by carriage return and line feed.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

struct Section {
  std::string extension;  // after "begin ": BAS, OBJ, LIB, c ...
  std::vector<std::string> entries;
};

struct ScriptShape {
  std::string compiler = {};
  std::string linker = {};
  // Written in this order, each opened by its section line even when it
  // has no entries; a section not listed is not written.
  std::vector<Section> sections;
  // The blanks after the comment mark: of the compiler, linker and section
  // lines, and of the entries.
  std::string indent = {};
  std::string entry_indent = {};
};

// "'begin make", the compiler and linker lines, the sections, "'end make".
inline std::vector<std::string> ScriptLines(const ScriptShape& script) {
  std::vector<std::string> lines = {"'begin make", "'" + script.indent + script.compiler,
                                    "'" + script.indent + script.linker};
  for (const Section& section : script.sections) {
    lines.push_back("'" + script.indent + "begin " + section.extension);
    for (const std::string& entry : section.entries) {
      lines.push_back("'" + script.entry_indent + entry);
    }
  }
  lines.push_back("'end make");
  return lines;
}

}  // namespace velm::test_scripts
