#pragma once

#include <span>
#include <string>
#include <string_view>

namespace velm {

// One source module as compile_commands.json names it.
struct CompileDatabaseEntry {
  std::string command;      // the compile command exactly as velm runs it
  std::string source_file;  // written as "file"
  std::string object_file;  // written as "output"
};

/* The bytes of compile_commands.json, the database clangd, clang-tidy and
   editors read: an array of one object per module in the order given, its
   keys "directory", "command", "file" and "output" one a line, indented by
   two blanks per level, every line ended by LF:

     [
       {
         "directory": "/home/ann/project",
         "command": "gcc -c main.c -o main.o",
         "file": "main.c",
         "output": "main.o"
       }
     ]

   No modules give "[]" and a line end, still an array every reader takes.

   In the strings '"' and '\' are escaped by a backslash, and the control
   bytes 0 to 31 and 127 as \u00xx in lower-case hex: DEL is valid JSON, but
   unseen in an editor. Valid UTF-8 is written as it is; every other byte
   above 127 (a stray continuation byte, a sequence cut short, an overlong
   form, a surrogate, a code point above U+10FFFF) is written as \u00xx,
   its Latin-1 reading, and reading resumes at the byte after it. */
std::string CompileDatabaseText(std::string_view directory,
                                std::span<const CompileDatabaseEntry> modules);

}  // namespace velm
