/* make_prebuilt: writes the scale benchmark's project as if it had just
   been built, quickly enough for a million modules: the same files as
   `make_scale_project.py DIRECTORY MODULES --prebuilt` (main.c holding only
   the make script, empty sources and objects, the 50 headers, the depfile
   gcc would have written for each module, byte for byte, an empty
   main.EXE; file times a minute apart: headers and sources, then objects
   and depfiles, then the executable), in C, on several processes at once.

   With a second directory it also writes ninja's copy of the same project
   there: the headers, main.c and the sources as hard links, each module's
   depfile linked into prepared/, and a build.ninja (deps = gcc) whose
   compile copies the prepared depfile to where cc -MMD writes it and
   touches the object, whose link touches main.EXE. One run of ninja there
   fills .ninja_deps from the same depfiles velm reads.

   Usage: make_prebuilt DIRECTORY MODULES [NINJA_DIRECTORY]
   Built by scale_bench.sh with cc -O2; not part of the CMake build. Must
   agree with make_scale_project.py (the choice of headers, the names, the
   script, the depfile's layout); scale_bench.sh compares the two on a small
   project before it uses this. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kHeaders = 50, kPerModule = 10, kHotHeader = 0, kWorkers = 8 };

static const char* kCompiler = "cc -c -MMD -O0";

static int width;          /* digits of a module's number in its name */
static long modules;
static struct timespec sources_time, objects_time, executable_time;

static void Die(const char* what, const char* path) {
  fprintf(stderr, "make_prebuilt: %s %s: %s\n", what, path, strerror(errno));
  exit(1);
}

static void Name(char* out, size_t size, long number) {
  if (number == 0) {
    snprintf(out, size, "main");
  } else {
    snprintf(out, size, "m%0*ld", width, number);
  }
}

/* The headers module `number` includes, in order, as headers_of() in
   make_scale_project.py picks them. */
static void HeadersOf(long number, int* chosen) {
  int pool[kHeaders - 1], left = kHeaders - 1, count = 0;
  for (int i = 0; i < left; ++i) pool[i] = i + 1;
  if (number % 5 == 0) chosen[count++] = kHotHeader;
  unsigned long state = ((unsigned long)number * 2654435761UL + 12345UL) & 0xFFFFFFFFUL;
  while (count < kPerModule) {
    state = (state * 1664525UL + 1013904223UL) & 0xFFFFFFFFUL;
    const int index = (int)((state >> 8) % (unsigned long)left);
    chosen[count++] = pool[index];
    memmove(pool + index, pool + index + 1, sizeof *pool * (size_t)(left - index - 1));
    --left;
  }
}

/* gcc's layout: the object, then the source and the headers, lines
   continued before they pass 72 columns, continuations indented by one. */
static size_t DepfileText(char* out, const char* name, long number) {
  int headers[kPerModule];
  HeadersOf(number, headers);
  char prerequisites[kPerModule + 1][48];
  snprintf(prerequisites[0], sizeof prerequisites[0], "%s.c", name);
  for (int i = 0; i < kPerModule; ++i) {
    snprintf(prerequisites[i + 1], sizeof prerequisites[i + 1], "h%02d.h", headers[i]);
  }
  size_t length = 0, line = (size_t)sprintf(out, "%s.o:", name);
  length = line;
  int line_is_target_only = 1;
  for (int i = 0; i < kPerModule + 1; ++i) {
    const size_t add = strlen(prerequisites[i]);
    if (line + 1 + add > 72 && !line_is_target_only) {
      length += (size_t)sprintf(out + length, " \\\n");
      line = 0;
    }
    length += (size_t)sprintf(out + length, " %s", prerequisites[i]);
    line += 1 + add;
    line_is_target_only = 0;
  }
  out[length++] = '\n';
  return length;
}

static void WriteFile(const char* path, const char* text, size_t length,
                      const struct timespec* stamp) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Die("cannot create", path);
  if (length > 0 && write(fd, text, length) != (ssize_t)length) Die("cannot write", path);
  const struct timespec times[2] = {*stamp, *stamp};
  if (futimens(fd, times) != 0) Die("cannot set the time of", path);
  if (close(fd) != 0) Die("cannot close", path);
}

static void Link(const char* from, const char* to) {
  if (link(from, to) != 0) Die("cannot link", to);
}

static void WriteModules(const char* directory, const char* ninja, long first, long end) {
  char name[32], path[4096], other[4096], depfile[512];
  for (long number = first; number < end; ++number) {
    Name(name, sizeof name, number);
    if (number != 0) {
      snprintf(path, sizeof path, "%s/%s.c", directory, name);
      WriteFile(path, "", 0, &sources_time);
      if (ninja != NULL) {
        snprintf(other, sizeof other, "%s/%s.c", ninja, name);
        Link(path, other);
      }
    }
    snprintf(path, sizeof path, "%s/%s.o", directory, name);
    WriteFile(path, "", 0, &objects_time);
    snprintf(path, sizeof path, "%s/%s.d", directory, name);
    WriteFile(path, depfile, DepfileText(depfile, name, number), &objects_time);
    if (ninja != NULL) {
      snprintf(other, sizeof other, "%s/prepared/%s.d", ninja, name);
      Link(path, other);
    }
  }
}

static void WriteScript(const char* directory) {
  char path[4096], name[32];
  snprintf(path, sizeof path, "%s/main.c", directory);
  FILE* out = fopen(path, "w");
  if (out == NULL) Die("cannot create", path);
  fprintf(out,
          "/* The main module of the scale benchmark: %ld modules, built with\n"
          "   velm main.c /2/J\n\n   BEGIN MAKE\n   '  %s\n   '  velm-link\n   '  begin c\n",
          modules, kCompiler);
  for (long number = 0; number < modules; ++number) {
    Name(name, sizeof name, number);
    fprintf(out, "   '    %s.c -o %s.o\n", name, name);
  }
  fputs("   '  begin o\n   'end make\n*/\n", out);
  if (fclose(out) != 0) Die("cannot write", path);
  const struct timespec times[2] = {sources_time, sources_time};
  if (utimensat(AT_FDCWD, path, times, 0) != 0) Die("cannot set the time of", path);
}

static void WriteNinjaFile(const char* ninja) {
  char path[4096], name[32];
  snprintf(path, sizeof path, "%s/build.ninja", ninja);
  FILE* out = fopen(path, "w");
  if (out == NULL) Die("cannot create", path);
  fputs("# The scale benchmark's prebuilt project: each compile hands ninja the\n"
        "# depfile that cc -MMD would have written.\n"
        "rule compile\n  command = cp prepared/$dep $dep && touch $out\n"
        "  deps = gcc\n  depfile = $dep\nrule link\n  command = touch $out\n\n",
        out);
  for (long number = 0; number < modules; ++number) {
    Name(name, sizeof name, number);
    fprintf(out, "build %s.o: compile %s.c\n  dep = %s.d\n", name, name, name);
  }
  fputs("build main.EXE: link", out);
  for (long number = 0; number < modules; ++number) {
    Name(name, sizeof name, number);
    fprintf(out, " %s.o", name);
  }
  fputs("\ndefault main.EXE\n", out);
  if (fclose(out) != 0) Die("cannot write", path);
}

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    fputs("usage: make_prebuilt DIRECTORY MODULES [NINJA_DIRECTORY]\n", stderr);
    return 2;
  }
  const char* directory = argv[1];
  const char* ninja = argc == 4 ? argv[3] : NULL;
  modules = strtol(argv[2], NULL, 10);
  if (modules < 1) return 2;
  char digits[32];
  width = snprintf(digits, sizeof digits, "%ld", modules - 1);
  if (width < 5) width = 5;

  /* 2024-01-15 10:00:00 local time, as the Python generator takes it. */
  struct tm local = {.tm_year = 124, .tm_mon = 0, .tm_mday = 15, .tm_hour = 10, .tm_isdst = -1};
  sources_time.tv_sec = mktime(&local);
  objects_time.tv_sec = sources_time.tv_sec + 60;
  executable_time.tv_sec = objects_time.tv_sec + 60;

  char path[4096], other[4096];
  if (mkdir(directory, 0755) != 0 && errno != EEXIST) Die("cannot make", directory);
  if (ninja != NULL) {
    if (mkdir(ninja, 0755) != 0 && errno != EEXIST) Die("cannot make", ninja);
    snprintf(path, sizeof path, "%s/prepared", ninja);
    if (mkdir(path, 0755) != 0 && errno != EEXIST) Die("cannot make", path);
  }
  for (int header = 0; header < kHeaders; ++header) {
    char text[512];
    const int length = snprintf(
        text, sizeof text,
        "/* h%02d.h: one of the shared headers of the scale benchmark. */\n"
        "#ifndef H%02d_H\n#define H%02d_H\n"
        "static inline long h%02d_value(long x) { return x %% %d + %d; }\n#endif\n",
        header, header, header, header, header + 3, header);
    snprintf(path, sizeof path, "%s/h%02d.h", directory, header);
    WriteFile(path, text, (size_t)length, &sources_time);
    if (ninja != NULL) {
      snprintf(other, sizeof other, "%s/h%02d.h", ninja, header);
      Link(path, other);
    }
  }
  WriteScript(directory);
  if (ninja != NULL) {
    snprintf(path, sizeof path, "%s/main.c", directory);
    snprintf(other, sizeof other, "%s/main.c", ninja);
    Link(path, other);
    WriteNinjaFile(ninja);
  }

  const long per_worker = (modules + kWorkers - 1) / kWorkers;
  for (int worker = 0; worker < kWorkers; ++worker) {
    const long first = worker * per_worker;
    const long end = first + per_worker < modules ? first + per_worker : modules;
    if (first >= end) break;
    const pid_t child = fork();
    if (child < 0) Die("cannot fork for", directory);
    if (child == 0) {
      WriteModules(directory, ninja, first, end);
      _exit(0);
    }
  }
  int status, failed = 0;
  while (wait(&status) > 0) failed |= !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  if (failed) return 1;
  snprintf(path, sizeof path, "%s/main.EXE", directory);
  WriteFile(path, "", 0, &executable_time);
  return 0;
}
