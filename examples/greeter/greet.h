#ifndef GREET_H
#define GREET_H

#include <stddef.h>

/* Writes the greeting for name into line. */
void greet(const char *name, char *line, size_t size);

#endif
