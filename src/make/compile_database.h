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
   The strings are escaped as AppendJsonString escapes them. */
std::string CompileDatabaseText(std::string_view directory,
                                std::span<const CompileDatabaseEntry> modules);

}  // namespace velm
