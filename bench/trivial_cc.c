/* trivial_cc: a stand-in for the C compiler that costs next to nothing, for
   builds whose subject is the make tool, not the compiles. It takes a
   compile command of the short form, `trivial_cc [-MMD] SOURCE -o OBJECT`,
   checks that the source is there, writes a small object and, with -MMD, the
   depfile cc would write beside it (OBJECT with .d for its extension),
   naming the source and the header trivial.h.

   Built by the benchmarks with cc -O2 -static (a static program starts
   fastest); not part of the CMake build. Exits 1 when the source is missing
   or a file cannot be written, 2 on a usage error. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static int WriteFile(const char* path, const char* text, size_t length) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return 0;
  const int written = write(fd, text, length) == (ssize_t)length;
  return close(fd) == 0 && written;
}

int main(int argc, char** argv) {
  const char *source = NULL, *object = NULL;
  int depfile = 0;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
      object = argv[++i];
    } else if (strcmp(argv[i], "-MMD") == 0) {
      depfile = 1;
    } else if (argv[i][0] != '-' && source == NULL) {
      source = argv[i];
    }
  }
  if (source == NULL || object == NULL) {
    fputs("usage: trivial_cc [-MMD] SOURCE -o OBJECT\n", stderr);
    return 2;
  }
  if (access(source, R_OK) != 0) {
    fprintf(stderr, "trivial_cc: %s: no such source\n", source);
    return 1;
  }
  if (!WriteFile(object, "trivial object\n", 15)) {
    fprintf(stderr, "trivial_cc: cannot write %s\n", object);
    return 1;
  }
  if (depfile) {
    char path[4096], rule[8192];
    const char* dot = strrchr(object, '.');
    const char* slash = strrchr(object, '/');
    const size_t stem = dot != NULL && (slash == NULL || dot > slash) ? (size_t)(dot - object)
                                                                     : strlen(object);
    if (stem + 3 > sizeof path) return 1;
    memcpy(path, object, stem);
    memcpy(path + stem, ".d", 3);
    const int length = snprintf(rule, sizeof rule, "%s: %s trivial.h\n", object, source);
    if (length < 0 || (size_t)length >= sizeof rule || !WriteFile(path, rule, (size_t)length)) {
      fprintf(stderr, "trivial_cc: cannot write %s\n", path);
      return 1;
    }
  }
  return 0;
}
