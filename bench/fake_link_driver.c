/* fake_link_driver: a stand-in for the C compiler driver that velm-link
   runs as $CC, for a link of very many objects: it takes its arguments as
   the driver would, @FILE arguments included (expanded as GCC expands them:
   words split at white space, quotes and backslashes as a shell would take
   them, nested @FILEs expanded too, an @FILE that cannot be read kept as it
   is), checks that the objects it was given are exactly the ones, in order,
   that the file $FAKE_LINK_EXPECT lists one a line, and writes the file
   named by -o. So a link passes only when every object reached the driver.

   Built by the benchmarks with cc -O2; not part of the CMake build. Exits 0
   when the objects are right and the output is written, 1 otherwise. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
  char** items;
  size_t count, capacity;
} Words;

static void Add(Words* words, char* word) {
  if (words->count == words->capacity) {
    words->capacity = words->capacity ? 2 * words->capacity : 1024;
    words->items = realloc(words->items, words->capacity * sizeof *words->items);
    if (words->items == NULL) exit(1);
  }
  words->items[words->count++] = word;
}

static char* ReadWhole(const char* path, size_t* size) {
  FILE* file = fopen(path, "rb");
  if (file == NULL) return NULL;
  size_t capacity = 1 << 16, length = 0, got;
  char* text = malloc(capacity + 1);
  while (text != NULL && (got = fread(text + length, 1, capacity - length, file)) > 0) {
    length += got;
    if (length == capacity) text = realloc(text, (capacity *= 2) + 1);
  }
  fclose(file);
  if (text == NULL) exit(1);
  text[length] = '\0';
  *size = length;
  return text;
}

static void AddArgument(Words* out, char* argument, int depth);

/* The words of an @FILE's text, as GCC's response-file reader splits them. */
static void ExpandFile(Words* out, char* text, int depth) {
  char* p = text;
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
    if (*p == '\0') return;
    char* word = p;
    char* end = p;
    int single = 0, dbl = 0, escaped = 0;
    for (; *p != '\0'; ++p) {
      const char c = *p;
      if (escaped) {
        escaped = 0;
        *end++ = c;
      } else if (c == '\\') {
        escaped = 1;
      } else if (single) {
        if (c == '\'') single = 0; else *end++ = c;
      } else if (dbl) {
        if (c == '"') dbl = 0; else *end++ = c;
      } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        break;
      } else if (c == '\'') {
        single = 1;
      } else if (c == '"') {
        dbl = 1;
      } else {
        *end++ = c;
      }
    }
    const int more = *p != '\0';
    *end = '\0';
    AddArgument(out, word, depth);
    if (!more) return;
    ++p;
  }
}

static void AddArgument(Words* out, char* argument, int depth) {
  size_t size;
  char* text;
  if (argument[0] == '@' && depth < 16 && (text = ReadWhole(argument + 1, &size)) != NULL) {
    ExpandFile(out, text, depth + 1);
    return;
  }
  Add(out, argument);
}

int main(int argc, char** argv) {
  const char* expect_path = getenv("FAKE_LINK_EXPECT");
  if (expect_path == NULL) {
    fputs("fake_link_driver: FAKE_LINK_EXPECT is not set\n", stderr);
    return 1;
  }
  Words arguments = {0};
  for (int i = 1; i < argc; ++i) AddArgument(&arguments, argv[i], 0);
  const char* output = NULL;
  Words objects = {0};
  for (size_t i = 0; i < arguments.count; ++i) {
    char* word = arguments.items[i];
    if (strcmp(word, "-o") == 0 && i + 1 < arguments.count) {
      output = arguments.items[++i];
    } else if (word[0] != '-') {
      Add(&objects, word);
    }
  }
  size_t size;
  char* expected_text = ReadWhole(expect_path, &size);
  if (expected_text == NULL) {
    fprintf(stderr, "fake_link_driver: cannot read %s\n", expect_path);
    return 1;
  }
  size_t index = 0;
  for (char* line = strtok(expected_text, "\n"); line != NULL; line = strtok(NULL, "\n")) {
    if (index >= objects.count || strcmp(objects.items[index], line) != 0) {
      fprintf(stderr, "fake_link_driver: object %zu is %s, expected %s (%zu objects given)\n",
              index + 1, index < objects.count ? objects.items[index] : "missing", line,
              objects.count);
      return 1;
    }
    ++index;
  }
  if (index != objects.count) {
    fprintf(stderr, "fake_link_driver: %zu objects given, %zu expected\n", objects.count, index);
    return 1;
  }
  if (output == NULL) {
    fputs("fake_link_driver: no -o\n", stderr);
    return 1;
  }
  FILE* program = fopen(output, "w");
  if (program == NULL || fprintf(program, "linked %zu objects\n", objects.count) < 0 ||
      fclose(program) != 0) {
    fprintf(stderr, "fake_link_driver: cannot write %s\n", output);
    return 1;
  }
  return 0;
}
