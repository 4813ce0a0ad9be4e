/* greeter: a small program of three modules, built with velm.

   velm reads its instructions from the comment lines below: the compiler
   line, the linker line with its options, the source modules (each with the
   options for its compile) and the object section.  Build it with

       velm main.c /2

   (/2 asks for the short compile form "cc -c SOURCE OPTIONS", which is the
   form a C compiler understands).  -MMD makes the compiler write a depfile
   beside each object (main.d, greet.d, util/text.d) that names the headers
   the module read: after an edit of greet.h, which main.c and greet.c
   include, the next run compiles those two and links.  velm main.c /2/N
   shows what a run would do and why, without doing it.

   BEGIN MAKE
   '  cc -c -MMD -O2 -Wall
   '  velm-link -O2
   '  begin c
   '    main.c -o main.o          'the main module: the program is main.EXE
   '    greet.c -o greet.o
   '    util/text.c -o util/text.o
   '  begin o
   'end make
*/

#include <stdio.h>

#include "greet.h"

int main(int argc, char **argv) {
  const char *name = argc > 1 ? argv[1] : "world";
  char line[128];
  greet(name, line, sizeof line);
  puts(line);
  return 0;
}
