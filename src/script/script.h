#pragma once

#include <string>
#include <vector>

#include "core/file_time.h"

namespace velm {

// A source module of the script, in script order; the first is the main
// module, after which the program is named.
struct SourceModule {
  std::string source_file;  // as the compile command names it, extension included
  std::string options;      // the rest of its entry, without blanks at either end
  FileTime source_time;     // as looked up when its entry was read
};

// An entry of the object or library section: the whole line, completed
// with the section's extension, and its time as looked up when read.
struct ListedFile {
  std::string name;
  FileTime time;
};

// The make script as read, with the time of every file it names as the run
// looked it up.
struct Script {
  std::string compiler_line;
  std::string linker_name;
  // The rest of the linker line behind the linker's name and one blank, as
  // written.
  std::string link_options;
  // The extension of every module's object: "." and the name of the line
  // that opened the object section, or ".OBJ".
  std::string object_extension = ".OBJ";
  std::vector<SourceModule> modules;
  std::vector<ListedFile> objects;
  std::vector<ListedFile> libraries;

  // The program, named after the main module without its extension.
  std::string exe_base;
  std::string exe_file;  // exe_base + ".EXE"
  FileTime exe_time;     // none when the executable is missing
  // What objects and libraries are judged against: the executable's time,
  // or the main module's object's when the executable is missing.
  FileTime reference_time;
};

// The object a module's compile writes, beside its source.
std::string ObjectFileOf(const Script& script, const SourceModule& module);

// The module's compile command, in the default form COMPILERLINE SOURCE,
// OBJECT OPTIONS; or, with /2, in the short form COMPILERLINE SOURCE
// OPTIONS. The blank before the options stands also when they are empty.
std::string CompileCommandOf(const Script& script, const SourceModule& module, bool short_form);

}  // namespace velm
