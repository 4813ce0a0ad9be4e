/*
 * Capitalises a string into a bounded buffer; with a size of 0 nothing is written.
 */
#include "text.h"

#include <ctype.h>

void upper_copy(const char *text, char *out, size_t size) {
  size_t i = 0;
  for (; size > 0 && i + 1 < size && text[i] != '\0'; ++i) {
    /* toupper is undefined for negative values, which a plain char may hold. */
    out[i] = (char)toupper((unsigned char)text[i]);
  }
  if (size > 0) out[i] = '\0';
}
