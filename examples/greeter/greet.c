/*
 * Greets a name in capitals, cut to 63 characters by the local buffer.
 */
#include "greet.h"

#include <stdio.h>

#include "util/text.h"

void greet(const char *name, char *line, size_t size) {
  char shout[64];
  upper_copy(name, shout, sizeof shout);
  snprintf(line, size, "Hello, %s!", shout);
}
