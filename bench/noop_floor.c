/* The floor of the no-op benchmark: the file work of velm's no-op run and
 * nothing else, as a static C program, so that what velm costs beyond it
 * shows. It reads the script file whole, looks up every name the script
 * stands for (the executable, then each module's source and object: the
 * module names are the lines between "begin BAS" and "end make") and writes
 * one line. velm does more than this (it converts the file times, writes
 * and deletes the response file, shows its report), so the floor is a bound
 * it cannot reach.
 *
 * Built by noop_bench.sh with `cc -static -O2`; not part of the CMake build.
 * Usage: noop_floor SCRIPT (in the project's directory). Exits 0 when every
 * name was found. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kScriptBytes = 1 << 16, kNameBytes = 64 };

static int Found(const char* module, const char* extension) {
  char path[kNameBytes + 8];
  struct stat status;
  snprintf(path, sizeof path, "%s%s", module, extension);
  return stat(path, &status) == 0;
}

int main(int argc, char** argv) {
  static char script[kScriptBytes];
  if (argc != 2) return 2;
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 2;
  const ssize_t size = read(fd, script, sizeof script - 1);
  close(fd);
  if (size <= 0) return 2;
  script[size] = '\0';

  const char* line = strstr(script, "begin BAS");
  if (line == NULL) return 2;
  int names = 1;
  int found = Found("MAIN", ".EXE");
  for (line = strchr(line, '\n'); line != NULL; line = strchr(line + 1, '\n')) {
    char module[kNameBytes];
    if (sscanf(line + 1, "' %63s", module) != 1 || strcmp(module, "end") == 0) break;
    found += Found(module, ".BAS") + Found(module, ".OBJ");
    names += 2;
  }

  char report[64];
  const int length = snprintf(report, sizeof report, "\r\n %d of %d names found.\r\n", found, names);
  if (write(STDOUT_FILENO, report, (size_t)length) != length) return 1;
  return found == names ? 0 : 1;
}
