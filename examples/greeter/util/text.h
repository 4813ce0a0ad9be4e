#ifndef UTIL_TEXT_H
#define UTIL_TEXT_H

#include <stddef.h>

/* Copies text into out in capitals, cut to fit size. */
void upper_copy(const char *text, char *out, size_t size);

#endif
