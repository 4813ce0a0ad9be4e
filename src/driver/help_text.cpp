/*
 * Supplies the text that main writes for --help or -h before returning 0, ahead of building any
 * System. It is one constant, joined by the compiler from adjacent literals, and only its closing
 * lines differ by platform. Nothing ties it to the option parser or the exit statuses, so a change
 * to either has to be carried into the text by hand.
 */
#include "driver/help_text.h"

namespace velm {

// The view points at a string literal, which lives as long as the program, so a caller may keep it
// and has nothing to free.
std::string_view HelpText() {
  // Adjacent literals join with nothing between them, so each line needs its own line feed at the
  // end. The comment marks around the sample script are plain characters, because they stand
  // inside quotes. The preprocessor picks one of two endings in the middle of this return
  // statement, so both branches must carry the closing semicolon. The 130 in the exit status
  // paragraph is the shell's 128 plus 2, the number of SIGINT.
  return "velm: make a program from the make script in its main source file\n"
         "\n"
         "Usage:  velm FILE [OPTIONS]\n"
         "        velm --help | -h\n"
         "        velm --version\n"
         "\n"
         "velm reads the make script written as comment lines in FILE (.BAS is\n"
         "appended when its last path component has no dot), compiles every module\n"
         "whose source, or a file its depfile names, is newer than its object, or\n"
         "whose command changed, and links the program when it is out of date.\n"
         "Without an argument it shows the usage screen, a template of a make script.\n"
         "\n"
         "Options, one word after FILE, in any letter case and order (main.c /2/W):\n"
         "  /F     compile every module and link, whatever the times say\n"
         "  /2     short compile form COMPILER SOURCE OPTIONS, the one cc understands\n"
         "  /M     name a map file (the main module's name with .MAP) for the linker\n"
         "  /E     a missing file is not reported and counts as older than everything\n"
         "  /C     compile only: no response file, no link\n"
         "  /L     link only: nothing is compiled\n"
         "  /J[N]  run up to N compiles at once (no N, or 0: one per processor)\n"
         "  /N     dry run: show every compile and the link, run nothing, change nothing\n"
         "  /W     show why each module is compiled and why the program is linked\n"
         "  /D     write compile_commands.json, for clangd, clang-tidy and editors\n"
         "  /K     keep going: a failed compile stops no other; nothing is linked\n"
         "  /T     write velm_trace.json, a timeline of the commands run, for Perfetto\n"
         "         (ui.perfetto.dev) or chrome://tracing\n"
         "\n"
         "VELM_OPTIONS=/2/J in the environment gives every run /2 and /J; an option\n"
         "on the command line is found first.\n"
         "\n"
         "A C program of two modules. The script stands in a comment of main.c; with\n"
         "-MMD the compiler writes a depfile beside each object, naming the headers\n"
         "the module read, so a changed header compiles the modules that include it:\n"
         "\n"
         "  /* BEGIN MAKE\n"
         "     '  cc -c -MMD -O2 -Wall\n"
         "     '  velm-link -O2\n"
         "     '  begin c\n"
         "     '    main.c -o main.o      'the main module: the program is main.EXE\n"
         "     '    util.c -o util.o\n"
         "     '  begin o\n"
         "     'end make\n"
         "  */\n"
         "\n"
         "  $ velm main.c /2         build main.EXE\n"
         "  $ velm main.c /2/N       show what that would do, and why\n"
         "\n"
         "Exit status: 0 when the make or the dry run completed, and for the usage\n"
         "screen, --help and --version; 1 on every other end (a missing file, a script\n"
         "error, a failed compile or link, Escape). A Ctrl-C that reached velm ends\n"
         "it by SIGINT once the run is over, as it ends the compiler: a shell sees\n"
         "130, and a loop that runs velm stops.\n"
         "\n"
#ifdef _WIN32
         // The ZIP has no manual pages, but the same manuals as text files.
         "More in the manuals velm.txt and velm-link.txt, beside velm.exe.\n";
#else
         "More in the manual pages: man velm, man velm-link; in the source tree,\n"
         "without installing: man -l man/velm.1, man -l man/velm-link.1.\n";
#endif
}

}  // namespace velm
