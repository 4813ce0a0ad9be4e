#pragma once

#include <string>
#include <vector>

#include "core/entry_state.h"

namespace velm {

// A source module of the script, in script order; the first is the main
// module, after which the program is named. Its names and its command are
// worked out once, where the script is read.
struct SourceModule {
  std::string source_file;  // as the compile command names it, extension included
  std::string options;      // the rest of its entry, without blanks at either end
  EntryState source_time;   // its source as looked up when its entry was read
  // The object its compile writes, beside its source, and the depfile a
  // compiler writes beside that with -MD or -MMD.
  std::string object_file;
  std::string depfile;
  std::string compile_command;  // as velm runs it, in the form the options chose
};

// An entry of the object or library section: the whole line, completed
// with the section's extension, and its state as looked up when read.
struct ListedFile {
  std::string name;
  EntryState time;
};

// The make script as read, with the state of every file it names as the
// run looked it up.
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
  EntryState exe_time;   // missing when the executable is
  // What objects and libraries are judged against: the executable, or the
  // main module's object when the executable is missing.
  EntryState reference_time;
  // Some file the script names was missing and has been reported: the run
  // ends before it builds anything.
  bool reported_missing = false;
};

// The depfile a compiler writes beside the object with -MD or -MMD: the
// extension of the name's last component replaced by ".d", or ".d"
// appended when that component has none.
std::string DepfileName(const std::string& object_file);

// The module's names and compile command once its object's extension is
// known: the object beside the source, its depfile, and the command in the
// default form COMPILERLINE SOURCE, OBJECT OPTIONS or, with /2, in the
// short form COMPILERLINE SOURCE OPTIONS. The blank before the options
// stands also when they are empty.
void NameModuleProducts(const Script& script, bool short_form, SourceModule& module);

}  // namespace velm
